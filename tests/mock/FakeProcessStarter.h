// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <mutex>

#include <QList>

#include "platform/system/ProcessStarter.h"

// Records what would be started and lets the test decide the outcomes.
class FakeProcessStarter : public IProcessStarter
{
  public:
    struct Call
    {
        QString program;
        QStringList arguments; // argv[1] onwards
        QString commandLine;   // as given to Start(), or the joined form for StartArgs()
    };

    ProcessId Start(const QString& program, const QString& commandLine) override;
    ProcessId StartArgs(const QString& program, const QStringList& arguments) override;
    ProcessWait Wait(ProcessId id, int timeoutMs = -1) override;
    bool End(ProcessId id, int graceMs = 2000) override;
    std::optional<QByteArray> RunForOutput(const QString& program, const QStringList& arguments,
                                           int timeoutMs = 10000) override;

    // Decides whether starts succeed (default: yes).
    void SetStartSucceeds(bool succeeds);
    // Answers RunForOutput(); default: empty output.
    void SetOutputHandler(std::function<std::optional<QByteArray>(const Call&)> handler);

    QList<Call> Calls() const;
    QList<ProcessId> Waited() const;
    QList<ProcessId> Ended() const;

  private:
    ProcessId Record(Call call);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    QList<ProcessId> m_waited;
    QList<ProcessId> m_ended;
    bool m_startSucceeds = true;
    ProcessWait m_waitResult{ProcessWait::State::Exited, 0};
    std::function<std::optional<QByteArray>(const Call&)> m_output;
    qint64 m_nextId = 1000;
};
