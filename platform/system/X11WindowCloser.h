// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QtGlobal>

// Asks the top-level X windows of a process (found by _NET_WM_PID) to close,
// as a click on their close button would (WM_DELETE_WINDOW). Gives the number
// of windows asked; 0 without a display or without such windows.
int RequestCloseWindowsOfProcess(qint64 pid);
