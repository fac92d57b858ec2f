// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/MenuButton.h"

#include <QAction>
#include <QMenu>

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &MenuButton::DropMenu);
}

void MenuButton::DropMenu()
{
    m_result = 0;
    if (!m_menu)
        return;
    setDown(true);
    QAction* chosen = m_menu->exec(mapToGlobal(QPoint(0, height())));
    setDown(false);
    if (chosen) {
        m_result = chosen->data().toInt();
        emit menuChosen(m_result);
    }
}
