// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <QtGlobal>

// A screensaver program's output (standard output and error), kept to a
// bound in the activator's log: the first `boundBytes` of a run pass into
// the activator's standard error, the rest is read and left out, with a note
// of how much, so that a chatty program cannot fill the disk or stop on a
// full pipe. One object serves one run; it reads on a thread of its own.
class ScreensaverOutput
{
  public:
    static constexpr qint64 kDefaultBoundBytes = qint64{64} * 1024;

    explicit ScreensaverOutput(qint64 boundBytes = kDefaultBoundBytes);
    // Takes what the program left in the pipe and ends the reading.
    ~ScreensaverOutput();
    ScreensaverOutput(const ScreensaverOutput&) = delete;
    ScreensaverOutput& operator=(const ScreensaverOutput&) = delete;

    // Calls `start` with this process's standard output and error going into
    // the bounded pipe, so that what it starts writes there; they are this
    // process's own again afterwards.
    void StartWithOutput(const std::function<void()>& start);

  private:
    void Read();

    qint64 m_bound = 0;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    int m_stopRead = -1; // a pipe whose end wakes the reader up
    int m_stopWrite = -1;
    int m_log = -1; // the activator's standard error as it was
    std::thread m_reader;
};
