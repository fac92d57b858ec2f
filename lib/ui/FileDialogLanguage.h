// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

class QFileDialog;

// Makes Qt's own file or folder dialog speak the program's language where
// Qt does not by itself: modification dates in the default locale (which
// follows the language the user chose, not the system's), and each column of
// the detail view at least as wide as its label, so that a long translation
// ("Dernière modification") shows whole. Call it on a dialog that does not
// use the desktop's native one, before it is shown.
void UseProgramLanguage(QFileDialog& dialog);
