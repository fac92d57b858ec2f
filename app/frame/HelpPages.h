// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

class QWidget;

// Opens the help page of a context (a window's template id; 0: the main
// window's start page) in the language in force: in the desktop's browser
// where one opens it, else in the program's own help window. A window
// without a page of its own gets the start page. A page that cannot be
// opened is said in a message box over owner.
void OpenHelpPage(QWidget* owner, int context);

// Makes the desktop's browser show the help, with the program's own help
// window where the desktop has none.
void InstallHelpViewer();

// Makes every dialog's Help button and F1 open the dialog's own page.
void InstallHelpHook();
