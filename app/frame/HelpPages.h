// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

class QWidget;

// Opens the help page of a context (a window's template id; 0: the main
// window's start page) in the language in force, with the desktop's
// handler. A page that cannot be opened is said in a message box over owner.
void OpenHelpPage(QWidget* owner, int context);

// Makes every dialog's Help button and F1 open the dialog's own page.
void InstallHelpHook();
