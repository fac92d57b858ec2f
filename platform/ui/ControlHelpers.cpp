// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ControlHelpers.h"

#include <QComboBox>

namespace {
// Helps fill and search combo boxes and prepares names for menus. A box counts as sorted by a
// dynamic property, which AddComboString reads to choose the insert position.
bool Sorted(const QWidget* box)
{
    return box->property("orvelaSorted").toBool();
}
} // namespace

int AddComboString(QComboBox* combo, const QString& text)
{
    int index = combo->count();
    if (Sorted(combo)) {
        for (int i = 0; i < combo->count(); ++i) {
            // Equal texts go after those present: "b" added to "a", "B", "c" gets index 2.
            if (QString::compare(text, combo->itemText(i), Qt::CaseInsensitive) < 0) {
                index = i;
                break;
            }
        }
    }
    combo->insertItem(index, text);
    return index;
}

int FindComboPrefix(const QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString MenuTextOf(const QString& name)
{
    QString text = name;
    // "A & B" becomes "A && B", which a menu shows with one ampersand and no mnemonic.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
