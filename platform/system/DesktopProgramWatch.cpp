// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopProgramWatch.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QThread>

#include "platform/system/RootWindowWallpaper.h"

// A wait that timed out or failed tells nothing about how the program ended, so it counts as no
// crash, and the loop in StartLookedAfter then stops watching. Exit status 1 or SIGSEGV gives
// true, status 0 or SIGTERM false.
bool EndedByCrash(const ProcessWait& ended)
{
    switch (ended.state) {
    case ProcessWait::State::Exited:
        return ended.code != 0;
    case ProcessWait::State::Signalled:
        return ended.code != SIGTERM && ended.code != SIGHUP && ended.code != SIGINT && ended.code != SIGKILL;
    case ProcessWait::State::TimedOut:
    case ProcessWait::State::Failed:
        break;
    }
    return false;
}

// The caller learns only the first process id; later starts get ids known to the watching thread
// alone. Care's callbacks run on that thread too, so they must not rely on the caller's.
ProcessId StartLookedAfter(const std::shared_ptr<IProcessStarter>& starter, const QString& program,
                           const QStringList& arguments, DesktopProgramCare care)
{
    if (!starter)
        return {};
    const ProcessId first = starter->StartArgs(program, arguments);
    if (!first.IsValid())
        return first;
    if (!care.sessionLasts)
        care.sessionLasts = [] { return !RootWindowWallpaper::RootSize().isEmpty(); };
    // Its own thread waits for it (and reaps it, so that it leaves no zombie)
    // for as long as it runs; the thread ends with it or with this program.
    std::thread([starter, program, arguments, care = std::move(care), first] {
        ProcessId running = first;
        QElapsedTimer clock;
        clock.start();
        std::deque<qint64> restarts;
        for (;;) {
            const ProcessWait ended = starter->Wait(running, -1);
            if (!EndedByCrash(ended))
                return;
            // The times of earlier restarts, oldest first, in milliseconds on this thread's clock.
            // With windowMs 300000, a restart at 10000 stops counting once the clock is past
            // 310000.
            while (!restarts.empty() && clock.elapsed() - restarts.front() > care.windowMs)
                restarts.pop_front();
            // With maxRestarts 5, the sixth crash within the window ends the watch; 0 means no
            // restart at all.
            if (qsizetype(restarts.size()) >= care.maxRestarts) {
                std::fprintf(stderr, "Orvela: %s keeps crashing; it is not started again.\n", qPrintable(program));
                return;
            }
            QThread::msleep(static_cast<unsigned long>(std::max(care.restartDelayMs, 0)));
            // Asked after the delay, so that a session ending or another program starting in the
            // meantime is noticed before the new start.
            if (!care.sessionLasts() || (care.anotherShowsTheDesktop && care.anotherShowsTheDesktop()))
                return;
            std::fprintf(stderr, "Orvela: %s ended by a crash (%s %d); it is started again.\n", qPrintable(program),
                         ended.state == ProcessWait::State::Signalled ? "signal" : "exit status", ended.code);
            restarts.push_back(clock.elapsed());
            running = starter->StartArgs(program, arguments);
            if (!running.IsValid())
                return;
        }
    }).detach();
    return first;
}

namespace {

// The fields of /proc/<pid>/stat after the command name (field 3, the state,
// first); empty when the process is gone.
QList<QByteArray> StatFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name, field 2, is in parentheses and may hold blanks.
    const qsizetype close = text.lastIndexOf(')');
    // The last parenthesis counts because the name may itself hold one. A blank follows it, so the
    // state is two places on: "42 (my prog) S 1" gives "S", "1".
    if (close < 0 || close + 2 >= text.size())
        return {};
    return text.mid(close + 2).split(' ');
}

} // namespace

bool ProcessIsAlive(qint64 pid)
{
    const QList<QByteArray> fields = StatFields(pid);
    // Z is a zombie not yet reaped, X a dead process; once reaped, the stat file is gone and the
    // list is empty.
    return !fields.isEmpty() && fields[0] != "Z" && fields[0] != "X";
}

bool ProcessIsStopped(qint64 pid)
{
    const QList<QByteArray> fields = StatFields(pid);
    // T is stopped by a signal, t by a tracer such as a debugger.
    return !fields.isEmpty() && (fields[0] == "T" || fields[0] == "t");
}
