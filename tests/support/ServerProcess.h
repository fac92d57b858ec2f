// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The start of an X server that a test starts for itself and that tells its
// display number through -displayfd: exec runs in the child process with
// the number of the pipe's end for -displayfd and execs the server (the
// child ends with 127 when exec returns). The server's process id, with
// display set to ":N"; -1 when no server told a number (one that started is
// killed and reaped), display left as it was.
long StartServer(const std::function<void(const QByteArray& displayFd)>& exec, QString& display);

// The end of such a server: SIGTERM, then SIGKILL when the server has not
// ended within waitMs, and the process reaped either way (no pid: nothing to
// end). Then DISPLAY as it was before the server: previousDisplay when there
// was one, else unset.
void EndServer(long pid, int waitMs, bool hadDisplay, const QString& previousDisplay);

// Runs a client program (xrandr, xprop, xdotool ...) against the server that
// DISPLAY names and returns its exit code: -1 when it did not start, crashed
// or did not end within timeoutMs (it is killed then). Its output, both
// channels, goes to *output when given.
int RunClient(const QString& program, const QStringList& args, QString* output, int timeoutMs);
