// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeProcessStarter.h"

#include "platform/system/CommandLine.h"

// Logs process starts instead of performing them. Start and StartArgs bring their input into one
// Call shape and hand it to Record, which logs it before it looks at m_startSucceeds, so a refused
// start is logged too and gets a default ProcessId. RunForOutput does its own logging because it
// returns output, not an id. One mutex guards both the logs and the outcome settings.
ProcessId FakeProcessStarter::Record(Call call)
{
    std::lock_guard lock(m_mutex);
    m_calls << std::move(call);
    if (!m_startSucceeds)
        return {};
    return {m_nextId++};
}

ProcessId FakeProcessStarter::Start(const QString& program, const QString& commandLine)
{
    QStringList argv = SplitWindowsCommandLine(commandLine);
    // With an empty program the first word names the file: "app -x" gives the file app and the
    // argument -x. If the line is empty as well, the file stays empty.
    const QString file = program.isEmpty() && !argv.isEmpty() ? argv.first() : program;
    if (!argv.isEmpty())
        argv.removeFirst();
    return Record({file, argv, commandLine});
}

ProcessId FakeProcessStarter::StartArgs(const QString& program, const QStringList& arguments)
{
    return Record({program, arguments, JoinWindowsCommandLine(QStringList{program} + arguments)});
}

ProcessWait FakeProcessStarter::Wait(ProcessId id, int)
{
    std::lock_guard lock(m_mutex);
    // Returns at once for any id, even one that was never handed out; the timeout is ignored.
    m_waited << id;
    return m_waitResult;
}

bool FakeProcessStarter::End(ProcessId id, int)
{
    std::lock_guard lock(m_mutex);
    m_ended << id;
    return true;
}

std::optional<QByteArray> FakeProcessStarter::RunForOutput(const QString& program, const QStringList& arguments, int)
{
    Call call{program, arguments, JoinWindowsCommandLine(QStringList{program} + arguments)};
    std::function<std::optional<QByteArray>(const Call&)> handler;
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
        if (!m_startSucceeds)
            return std::nullopt;
        // Copied so that it runs after the lock is released: std::mutex is not recursive, and a
        // handler calling Calls() under it would deadlock.
        handler = m_output;
    }
    return handler ? handler(call) : std::optional<QByteArray>(QByteArray());
}

void FakeProcessStarter::SetStartSucceeds(bool succeeds)
{
    std::lock_guard lock(m_mutex);
    m_startSucceeds = succeeds;
}

void FakeProcessStarter::SetOutputHandler(std::function<std::optional<QByteArray>(const Call&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_output = std::move(handler);
}

QList<FakeProcessStarter::Call> FakeProcessStarter::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<ProcessId> FakeProcessStarter::Waited() const
{
    std::lock_guard lock(m_mutex);
    return m_waited;
}

QList<ProcessId> FakeProcessStarter::Ended() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}
