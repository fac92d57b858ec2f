// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QtGlobal>

// Asks the top-level X windows of a process (found by _NET_WM_PID) to close,
// as a click on their close button would (WM_DELETE_WINDOW). Gives the number
// of windows asked; 0 without a display or without such windows.
int RequestCloseWindowsOfProcess(qint64 pid);

// Unmaps at once every shown top-level window of the processes of a process
// group (their X clients, as the X-Resource extension names them), whatever
// those processes do meanwhile: the screen is the user's again while they
// are still being ended. Gives the number of windows unmapped; 0 without a
// display, without the extension or without such windows.
int HideWindowsOfProcessGroup(qint64 group);

// Keeps `window` (a child of the root, such as a screensaver's black cover)
// right below the shown top-level windows of the processes of a process
// group, whatever a window manager does with their frames: restacks it below
// the lowest of them when one is below it. True when it restacked.
bool KeepBelowWindowsOfProcessGroup(quint64 window, qint64 group);
