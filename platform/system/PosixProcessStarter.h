// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/system/ProcessStarter.h"

// The real process starter: posix_spawn without a shell, waitpid, and the
// close request / SIGTERM / SIGKILL sequence. Each started program gets its own
// process group, so that ending it also ends what it started (a screensaver
// script and its children), even what outlives the program itself; what left
// the group (a session or group of its own, a double fork) is ended with it
// too, as long as it can be found below the program or, in a child subreaper
// (BecomeChildSubreaper), among the orphans this process adopted. The child
// inherits the environment and the current folder, but no file descriptor
// beyond 0, 1 and 2.
class PosixProcessStarter : public IProcessStarter
{
  public:
    ProcessId Start(const QString& program, const QString& commandLine) override;
    ProcessId StartInCallersGroup(const QString& program, const QString& commandLine) override;
    ProcessId StartArgs(const QString& program, const QStringList& arguments) override;
    ProcessId StartArgsInCallersGroup(const QString& program, const QStringList& arguments) override;
    ProcessWait Wait(ProcessId id, int timeoutMs = -1) override;
    bool End(ProcessId id, int graceMs = 2000) override;
    QList<qint64> ProcessesOf(ProcessId id) override;
    std::optional<QByteArray> RunForOutput(const QString& program, const QStringList& arguments,
                                           int timeoutMs = 10000) override;

  private:
    ProcessWait WaitAndReap(ProcessId id, int timeoutMs);
};
