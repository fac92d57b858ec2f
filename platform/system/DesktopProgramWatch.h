// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/system/ProcessStarter.h"

// A desktop program (pcmanfm, pcmanfm-qt) that this program started again is
// this program's child: the session manager that started the first one looks
// after its own children only. It is looked after here as the session manager
// would: started again a moment after it ended by a crash, a bounded number of
// times, so that the desktop does not stay black with no icons until the next
// log-in.
struct DesktopProgramCare
{
    // How long after a crash it is started again.
    int restartDelayMs = 1000;
    // At most this many starts after crashes within windowMs; a program that
    // keeps crashing is left alone then.
    int maxRestarts = 5;
    int windowMs = 5 * 60 * 1000;
    // Whether the session it draws in still lasts (default: its X display can
    // be opened): a program that ended with its session is not started again.
    std::function<bool()> sessionLasts;
    // Whether another program already shows this desktop (the session
    // manager started one): then it is not started again either.
    std::function<bool()> anotherShowsTheDesktop;
};

// True when a program ended by a crash: a signal other than those a log-out,
// the user or this program send to end it (SIGTERM, SIGHUP, SIGINT, SIGKILL),
// or an exit status other than 0.
bool EndedByCrash(const ProcessWait& ended);

// Starts the program (searched on PATH when it names no folder) with the given
// arguments; it runs on after this call and is started again, as it was
// started, each time it ends by a crash (within care's bounds). Gives the
// process id of the first start (invalid when it could not be started).
ProcessId StartLookedAfter(const std::shared_ptr<IProcessStarter>& starter, const QString& program,
                           const QStringList& arguments, DesktopProgramCare care = {});

// True while the process runs (also stopped), false once it has ended (also
// while it waits to be reaped).
bool ProcessIsAlive(qint64 pid);

// True when the process is stopped (SIGSTOP, a debugger): it answers nothing
// until it is continued.
bool ProcessIsStopped(qint64 pid);
