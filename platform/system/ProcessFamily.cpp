// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/ProcessFamily.h"

#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QSet>

namespace {

// The children this process started itself; the lock is held while a start
// is under way, so that a child just started is never taken for an orphan.
struct StartedChildren
{
    std::mutex lock;
    QSet<qint64> pids;
};

StartedChildren& Started()
{
    static StartedChildren started;
    return started;
}

struct ProcStat
{
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    bool ended = false; // a zombie
    quint64 startTime = 0;
};

// "PID (COMMAND) STATE PPID PGRP ... STARTTIME(22nd) ...": the command may
// hold anything but its last ')'.
bool ReadStat(qint64 pid, ProcStat& stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(2048);
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return false;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    if (fields.size() < 20)
        return false;
    stat.pid = pid;
    stat.ended = fields[0] == "Z" || fields[0] == "X";
    stat.parent = fields[1].toLongLong();
    stat.group = fields[2].toLongLong();
    stat.startTime = fields[19].toULongLong();
    return true;
}

QList<ProcStat> ReadAllStats()
{
    QList<ProcStat> all;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return all;
    while (const dirent* entry = ::readdir(proc)) { // NOLINT(concurrency-mt-unsafe): a stream of its own
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        ProcStat stat;
        if (ReadStat(QByteArray(entry->d_name).toLongLong(), stat))
            all.append(stat);
    }
    ::closedir(proc);
    return all;
}

bool IsChildSubreaper()
{
    int on = 0;
    return ::prctl(PR_GET_CHILD_SUBREAPER, &on) == 0 && on != 0;
}

} // namespace

bool BecomeChildSubreaper()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

qint64 StartRecordedChild(const std::function<qint64()>& start)
{
    StartedChildren& started = Started();
    std::lock_guard lock(started.lock);
    const qint64 pid = start();
    if (pid > 0)
        started.pids.insert(pid);
    return pid;
}

void ForgetStartedChild(qint64 pid)
{
    StartedChildren& started = Started();
    std::lock_guard lock(started.lock);
    started.pids.remove(pid);
}

QList<qint64> ProcessFamily(qint64 pid)
{
    if (pid <= 0)
        return {};
    const qint64 self = ::getpid();
    const bool subreaper = IsChildSubreaper();
    QList<ProcStat> all;
    QSet<qint64> started;
    {
        StartedChildren& record = Started();
        std::lock_guard lock(record.lock);
        all = ReadAllStats();
        started = record.pids;
    }
    const bool running = started.contains(pid);
    QHash<qint64, QList<qint64>> children;
    QList<qint64> roots;
    for (const ProcStat& stat : all) {
        children[stat.parent].append(stat.pid);
        const bool adopted = subreaper && stat.parent == self && stat.pid != pid && !started.contains(stat.pid);
        if (adopted && stat.ended) {
            // An orphan that ended by itself is this process's to reap.
            int status = 0;
            ::waitpid(static_cast<pid_t>(stat.pid), &status, WNOHANG);
            continue;
        }
        if ((running && stat.pid == pid) || stat.group == pid || adopted)
            roots.append(stat.pid);
    }
    QHash<qint64, bool> ended;
    for (const ProcStat& stat : all)
        ended.insert(stat.pid, stat.ended);
    // Everything below the roots; a process is counted once however it is
    // reached.
    QSet<qint64> seen;
    QList<qint64> family;
    QList<qint64> pending = roots;
    while (!pending.isEmpty()) {
        const qint64 next = pending.takeLast();
        if (next == self || seen.contains(next))
            continue;
        seen.insert(next);
        if (!ended.value(next, true))
            family.append(next);
        pending.append(children.value(next));
    }
    return family;
}

quint64 ProcessStartTime(qint64 pid)
{
    ProcStat stat;
    if (pid <= 0 || !ReadStat(pid, stat) || stat.ended)
        return 0;
    return stat.startTime;
}
