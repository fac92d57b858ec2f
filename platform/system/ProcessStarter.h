// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/system/SystemResult.h"

// A process that was started; id is the process id (or a fake's number).
struct ProcessId
{
    qint64 value = -1;
    bool IsValid() const { return value > 0; }
    bool operator==(const ProcessId&) const = default;
};

// How a wait ended.
struct ProcessWait
{
    enum class State
    {
        Exited,
        Signalled,
        TimedOut,
        Failed
    };
    State state = State::Failed;
    int code = 0; // exit code, or the signal number when Signalled

    bool Finished() const { return state == State::Exited || state == State::Signalled; }
};

// Starts and ends processes without a shell. All functions may be called from
// any thread (the screensaver starter waits on its own worker thread).
class IProcessStarter
{
  public:
    virtual ~IProcessStarter() = default;

    // Starts a program the way Windows does: `program` is the file to run and
    // `commandLine` the whole Windows-style command line, whose first token is
    // the program again. "\"/opt/My Savers/a.scr\" /s" runs that file with
    // argv[1] = "/s". A `program` without a folder is taken from the current
    // folder; an empty `program` takes the first token of the line (searched
    // on PATH when it names no folder). Never through a shell.
    virtual ProcessId Start(const QString& program, const QString& commandLine) = 0;

    // Like Start, but the program stays in the caller's process group (see
    // StartArgsInCallersGroup).
    virtual ProcessId StartInCallersGroup(const QString& program, const QString& commandLine)
    {
        return Start(program, commandLine);
    }

    // Starts `program` (searched on PATH when it names no folder) with the
    // given arguments (argv[1] onwards) as they are.
    virtual ProcessId StartArgs(const QString& program, const QStringList& arguments) = 0;

    // Like StartArgs, but the program stays in the caller's process group
    // instead of getting one of its own: whatever ends the caller's group
    // ends it too (a screensaver that the screensaver program runs ends with
    // the screensaver program).
    virtual ProcessId StartArgsInCallersGroup(const QString& program, const QStringList& arguments)
    {
        return StartArgs(program, arguments);
    }

    // Waits until the process ends, at most timeoutMs (negative: no limit),
    // and reaps it when it ended.
    virtual ProcessWait Wait(ProcessId id, int timeoutMs = -1) = 0;

    // Ends a process: asks its X windows to close, then SIGTERM, then SIGKILL
    // after graceMs each, and reaps it. A process started in a group of its
    // own is ended with its whole group, and every process is ended with it
    // that it started, also one that left the group: what is left once the
    // process itself has ended (also by itself, before this call) gets
    // SIGTERM and, after graceMs, SIGKILL. True when it and all of these are gone.
    virtual bool End(ProcessId id, int graceMs = 2000) = 0;

    // The process ids of what belongs to a started program now: the program
    // itself until it is reaped, its process group, and what it started
    // wherever that went (see PosixProcessStarter). End ends all of them.
    // None by default: a stand-in's programs are no processes.
    virtual QList<qint64> ProcessesOf(ProcessId) { return {}; }

    // Runs a program to its end (at most timeoutMs) and gives its standard
    // output; nothing when it could not start, failed or timed out.
    virtual std::optional<QByteArray> RunForOutput(const QString& program, const QStringList& arguments,
                                                   int timeoutMs = 10000) = 0;
};

// The starter the program uses; tests replace it. Safe from any thread.
std::shared_ptr<IProcessStarter> CurrentProcessStarter();

// Replaces the process-wide starter; null brings the real one back. Returns the
// previous one.
std::shared_ptr<IProcessStarter> SetCurrentProcessStarter(std::shared_ptr<IProcessStarter> starter);

// Starts a program that runs on its own (a viewer, a browser); it is waited
// for on a background thread so that it leaves no zombie. False when it could
// not be started.
bool StartDetached(const std::shared_ptr<IProcessStarter>& starter, const QString& program,
                   const QStringList& arguments);
