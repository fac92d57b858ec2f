// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/FakeProcessStarter.h"

#include "platform/system/CommandLine.h"

// Stands in for a process starter without launching anything: starts and runs are recorded as
// calls, waits and ends as ids. Both ways to start go through record, which hands out ids counting
// up from m_nextId unless starts are set to fail. One mutex guards the lists and the configured
// results, and the getters return copies taken under it.
ProcessId FakeProcessStarter::record(Call call)
{
    std::lock_guard lock(m_mutex);
    m_calls << std::move(call);
    // Checked after the call is recorded, so a failed start still shows up in calls().
    if (!m_startSucceeds)
        return {};
    return {m_nextId++};
}

ProcessId FakeProcessStarter::start(const QString& program, const QString& commandLine)
{
    QStringList argv = splitWindowsCommandLine(commandLine);
    // With no program given, the first word names it: "a.exe /s" gives the file a.exe and the
    // arguments /s.
    const QString file = program.isEmpty() && !argv.isEmpty() ? argv.first() : program;
    if (!argv.isEmpty())
        argv.removeFirst();
    return record({file, argv, commandLine});
}

ProcessId FakeProcessStarter::startArgs(const QString& program, const QStringList& arguments)
{
    return record({program, arguments, joinWindowsCommandLine(QStringList{program} + arguments)});
}

ProcessWait FakeProcessStarter::wait(ProcessId id, int)
{
    std::lock_guard lock(m_mutex);
    m_waited << id;
    return m_waitResult;
}

bool FakeProcessStarter::end(ProcessId id, int)
{
    std::lock_guard lock(m_mutex);
    m_ended << id;
    return true;
}

std::optional<QByteArray> FakeProcessStarter::runForOutput(const QString& program, const QStringList& arguments, int)
{
    Call call{program, arguments, joinWindowsCommandLine(QStringList{program} + arguments)};
    std::function<std::optional<QByteArray>(const Call&)> handler;
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
        if (!m_startSucceeds)
            return std::nullopt;
        // Copied so that it can run with the mutex released: a handler that asks for calls() would
        // deadlock otherwise.
        handler = m_output;
    }
    return handler ? handler(call) : std::optional<QByteArray>(QByteArray());
}

void FakeProcessStarter::setStartSucceeds(bool succeeds)
{
    std::lock_guard lock(m_mutex);
    m_startSucceeds = succeeds;
}

void FakeProcessStarter::setOutputHandler(std::function<std::optional<QByteArray>(const Call&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_output = std::move(handler);
}

QList<FakeProcessStarter::Call> FakeProcessStarter::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<ProcessId> FakeProcessStarter::waited() const
{
    std::lock_guard lock(m_mutex);
    return m_waited;
}

QList<ProcessId> FakeProcessStarter::ended() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}
