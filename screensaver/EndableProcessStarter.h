// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QList>

#include "platform/system/ProcessStarter.h"

// The starter of the screensaver program's run: it hands every call to the
// process-wide starter and remembers what it started, so that the run can be
// cut short from another thread. EndAll (Orvela.scr told to end: a log-out,
// the activation, the main program ending its screensaver) ends everything
// started so far with all that came from it, and from then on nothing more is
// started. Any thread.
class CEndableProcessStarter : public IProcessStarter
{
  public:
    explicit CEndableProcessStarter(std::shared_ptr<IProcessStarter> starter);

    ProcessId Start(const QString& program, const QString& commandLine) override;
    ProcessId StartInCallersGroup(const QString& program, const QString& commandLine) override;
    ProcessId StartArgs(const QString& program, const QStringList& arguments) override;
    ProcessId StartArgsInCallersGroup(const QString& program, const QStringList& arguments) override;
    ProcessWait Wait(ProcessId id, int timeoutMs = -1) override;
    bool End(ProcessId id, int graceMs = 2000) override;
    QList<qint64> ProcessesOf(ProcessId id) override;
    std::optional<QByteArray> RunForOutput(const QString& program, const QStringList& arguments,
                                           int timeoutMs = 10000) override;

    // Ends every program started here (each as End does) and refuses the
    // starts that follow. Returns once they are all gone.
    void EndAll(int graceMs = 2000);

  private:
    // Starts through `start` unless the run is ending; the lock is held
    // meanwhile, so that EndAll never misses a program being started.
    ProcessId Recorded(const std::function<ProcessId()>& start);

    std::shared_ptr<IProcessStarter> m_starter;
    std::mutex m_lock;
    bool m_ending = false;
    QList<ProcessId> m_started;
};
