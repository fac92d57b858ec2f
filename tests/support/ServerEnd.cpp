// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "ServerEnd.h"

#include <csignal>
#include <sys/wait.h>

#include <QDeadlineTimer>
#include <QThread>

void EndServer(long pid, int waitMs, bool hadDisplay, const QString& previousDisplay)
{
    if (pid > 0) {
        kill(static_cast<pid_t>(pid), SIGTERM);
        QDeadlineTimer deadline(waitMs);
        while (waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(static_cast<pid_t>(pid), SIGKILL);
                waitpid(static_cast<pid_t>(pid), nullptr, 0);
                break;
            }
            QThread::msleep(10);
        }
    }
    // Back to the bytes that qEnvironmentVariable decoded.
    if (hadDisplay)
        qputenv("DISPLAY", previousDisplay.toLocal8Bit());
    else
        qunsetenv("DISPLAY");
}
