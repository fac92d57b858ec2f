// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

class QComboBox;

// Adding items as the Windows combo box does: a box whose template
// says SORT keeps its items sorted without regard to case (a new item goes
// before the first item that sorts after it); others append. Returns the
// item's index.
int AddComboString(QComboBox* combo, const QString& text);

// The index of the first item that begins with text, without regard to case
// (the select-string search), or -1.
int FindComboPrefix(const QComboBox* combo, const QString& text);

// The text of a menu item (QAction) that shows a name as the user typed it:
// each '&' doubled, so that none of them marks a mnemonic ("R&B" shows as
// "R&B", not as "RB" with the B underlined).
QString MenuTextOf(const QString& name);
