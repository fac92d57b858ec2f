// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QtGlobal>

// Asks the top-level X windows of a process (found by _NET_WM_PID) to close,
// as a click on their close button would (WM_DELETE_WINDOW). Gives the number
// of windows asked; 0 without a display or without such windows.
int RequestCloseWindowsOfProcess(qint64 pid);

// Moves every top-level window of the processes (their X clients, as the
// X-Resource extension names them; a window that a window manager's frame
// holds is taken out of the frame) into `holder`, a window of the caller's
// that is not shown: whatever those processes do with their windows
// meanwhile (map or raise them again), nothing of them shows. Gives the
// number of windows moved; 0 without a display, without the extension or
// without such windows.
int HoldWindowsOfProcesses(quint64 holder, const QList<qint64>& processes);

// Keeps `window` (a child of the root, such as a screensaver's black cover)
// right below the shown top-level windows of the processes, whatever a
// window manager does with their frames: restacks it below the lowest of
// them when one is below it. True when it restacked.
bool KeepBelowWindowsOfProcesses(quint64 window, const QList<qint64>& processes);
