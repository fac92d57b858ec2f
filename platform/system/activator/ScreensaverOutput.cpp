// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/activator/ScreensaverOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Runs a program with its standard output and error going into a pipe, which a reader thread
// empties into a copy of the original standard error up to a byte bound. The constructor sets up
// the pipes and the thread, StartWithOutput swaps the descriptors around the start, and the
// destructor wakes the thread through a second pipe, joins it and only then closes what it was
// using. The byte counts stay local to the thread. Where the pipes can't be set up, the program
// starts with its output unchanged.
void WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= n;
    }
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ScreensaverOutput::ScreensaverOutput(qint64 boundBytes) : m_bound(boundBytes)
{
    int output[2] = {-1, -1};
    int stop[2] = {-1, -1};
    // Duplicated to 3 or above so that the copy never takes the place of a standard stream, and
    // close-on-exec so that the program doesn't inherit it.
    m_log = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (m_log < 0 || ::pipe2(output, O_CLOEXEC) != 0)
        return;
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        ::close(output[0]);
        ::close(output[1]);
        return;
    }
    // The descriptors become members only once both pipes exist; until then they stay -1, which
    // StartWithOutput takes as "no pipe". The thread starts last because it reads these members.
    m_readEnd = output[0];
    m_writeEnd = output[1];
    m_stopRead = stop[0];
    m_stopWrite = stop[1];
    m_reader = std::thread([this] { Read(); });
}

ScreensaverOutput::~ScreensaverOutput()
{
    // Closed here too in case StartWithOutput never ran.
    CloseFd(m_writeEnd);
    if (m_reader.joinable()) {
        // The program has ended: what it left is read, then the reading
        // ends, even when something it started keeps the pipe open.
        const char stop = 0;
        WriteAll(m_stopWrite, &stop, 1);
        m_reader.join();
    }
    CloseFd(m_readEnd);
    CloseFd(m_stopRead);
    CloseFd(m_stopWrite);
    CloseFd(m_log);
}

void ScreensaverOutput::StartWithOutput(const std::function<void()>& start)
{
    if (m_writeEnd < 0) {
        start();
        return;
    }
    // Text this process has buffered goes out before the switch, or it would land in the pipe; the
    // second flush does the same the other way round.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int savedErr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // Without both copies the streams could not be put back, so nothing is redirected.
    if (savedOut < 0 || savedErr < 0) {
        if (savedOut >= 0)
            ::close(savedOut);
        if (savedErr >= 0)
            ::close(savedErr);
        start();
        return;
    }
    ::dup2(m_writeEnd, STDOUT_FILENO);
    ::dup2(m_writeEnd, STDERR_FILENO);
    start();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    // Only the program holds the pipe now: its end is the end of the output.
    CloseFd(m_writeEnd);
}

void ScreensaverOutput::Read()
{
    char buffer[64 * 1024];
    qint64 passed = 0;
    qint64 leftOut = 0;
    bool stopping = false;
    // What is still read after the program has ended: a descendant that
    // writes on does not keep the activator waiting.
    qint64 afterStop = qint64{1024} * 1024;
    while (afterStop > 0) {
        pollfd fds[2] = {{m_readEnd, POLLIN, 0}, {m_stopRead, POLLIN, 0}};
        // While running it waits without limit on both pipes. Once stopping it looks only at the
        // output and doesn't wait, so an empty pipe gives 0 and ends the loop; the stop byte is
        // never read and needn't be.
        const int ready = ::poll(fds, stopping ? 1 : 2, stopping ? 0 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break; // stopping, and nothing more is there
        if (!stopping && (fds[1].revents & POLLIN))
            stopping = true;
        if (!(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = ::read(m_readEnd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // every writer has gone
        // With a bound of 65536 and 60000 already passed, a read of 10000 passes 5536 and counts
        // 4464 as left out.
        const qint64 pass = std::min<qint64>(n, std::max<qint64>(0, m_bound - passed));
        WriteAll(m_log, buffer, pass);
        passed += pass;
        leftOut += n - pass;
        if (stopping)
            afterStop -= n;
    }
    if (leftOut > 0) {
        char note[160];
        const int size = std::snprintf(note, sizeof(note),
                                       "\norvela-screensaver-activator: %lld more bytes of the screensaver's "
                                       "output left out\n",
                                       static_cast<long long>(leftOut));
        // snprintf returns the length the full text would have, so the size is capped at what the
        // buffer holds without its final null.
        WriteAll(m_log, note, std::min<qint64>(size, qint64(sizeof(note)) - 1));
    }
}
