// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZFont.h"

#include <QGroupBox>

bool CPZFont::CreateForGroupBoxes(QWidget* owner)
{
    const QList<QGroupBox*> groups = owner->findChildren<QGroupBox*>();
    if (groups.isEmpty())
        return false;
    QFont bold = groups.first()->font();
    bold.setWeight(QFont::Bold);
    QFont::operator=(bold);
    for (QGroupBox* group : groups) {
        // Children inside a group box keep the font they had.
        // (Setting the weight explicitly stops the bold one from passing down.)
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QFont font = child->font();
            font.setWeight(font.weight());
            child->setFont(font);
        }
        group->setFont(*this);
    }
    return true;
}
