// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/EndableProcessStarter.h"

// Passes process calls on to a wrapped starter and keeps the ids of what it started, so that
// another thread can end the whole run. The four start methods go through Recorded, which checks
// the ending flag, starts and records under one lock. EndAll sets that flag and copies the list
// under the same lock, then ends the programs with the lock released. Wait takes no lock, so a
// thread blocked in it does not hold up EndAll.
CEndableProcessStarter::CEndableProcessStarter(std::shared_ptr<IProcessStarter> starter) : m_starter(std::move(starter))
{
}

ProcessId CEndableProcessStarter::Recorded(const std::function<ProcessId()>& start)
{
    const std::lock_guard lock(m_lock);
    // A null starter is refused here, which is why the lambdas of the start methods may use
    // m_starter unchecked.
    if (m_ending || !m_starter)
        return {};
    const ProcessId id = start();
    // The caller still gets the invalid id of a failed start, but EndAll never sees it.
    if (id.IsValid())
        m_started.append(id);
    return id;
}

ProcessId CEndableProcessStarter::Start(const QString& program, const QString& commandLine)
{
    return Recorded([&] { return m_starter->Start(program, commandLine); });
}

ProcessId CEndableProcessStarter::StartInCallersGroup(const QString& program, const QString& commandLine)
{
    return Recorded([&] { return m_starter->StartInCallersGroup(program, commandLine); });
}

ProcessId CEndableProcessStarter::StartArgs(const QString& program, const QStringList& arguments)
{
    return Recorded([&] { return m_starter->StartArgs(program, arguments); });
}

ProcessId CEndableProcessStarter::StartArgsInCallersGroup(const QString& program, const QStringList& arguments)
{
    return Recorded([&] { return m_starter->StartArgsInCallersGroup(program, arguments); });
}

ProcessWait CEndableProcessStarter::Wait(ProcessId id, int timeoutMs)
{
    return m_starter ? m_starter->Wait(id, timeoutMs) : ProcessWait();
}

bool CEndableProcessStarter::End(ProcessId id, int graceMs)
{
    return m_starter && m_starter->End(id, graceMs);
}

QList<qint64> CEndableProcessStarter::ProcessesOf(ProcessId id)
{
    return m_starter ? m_starter->ProcessesOf(id) : QList<qint64>();
}

std::optional<QByteArray> CEndableProcessStarter::RunForOutput(const QString& program, const QStringList& arguments,
                                                               int timeoutMs)
{
    return m_starter ? m_starter->RunForOutput(program, arguments, timeoutMs) : std::nullopt;
}

void CEndableProcessStarter::EndAll(int graceMs)
{
    // Without a starter nothing was ever recorded, so this copy stays empty and the loop below
    // does not touch m_starter.
    QList<ProcessId> started;
    {
        const std::lock_guard lock(m_lock);
        m_ending = true;
        started = m_started;
    }
    // The thread that waits for a program may collect it meanwhile: the
    // starter's End then still ends what the program left.
    for (const ProcessId id : started)
        m_starter->End(id, graceMs);
}
