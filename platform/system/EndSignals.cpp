// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's two ends; -1 while no handler is installed. Plain ints: the
// handler reads the write end, and nothing else may be touched there.
volatile sig_atomic_t g_writeEnd = -1; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
int g_readEnd = -1;                    // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void OnEndSignal(int signal)
{
    const int saved = errno;
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds an end request: nothing is lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

CEndSignals::CEndSignals(QObject* parent) : QObject(parent) {}

CEndSignals::~CEndSignals()
{
    if (!m_notifier)
        return;
    // Back to the default action before the pipe goes.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals)
        ::sigaction(signal, &action, nullptr);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    ::close(writeEnd);
    ::close(g_readEnd);
    g_readEnd = -1;
}

bool CEndSignals::Install()
{
    if (m_notifier)
        return true;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CEndSignals::OnReadable);

    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the program ends from its event loop.
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

void CEndSignals::OnReadable()
{
    // Several signals at once are one request to end.
    unsigned char bytes[16];
    int last = 0;
    ssize_t count = 0;
    while ((count = ::read(g_readEnd, bytes, sizeof bytes)) > 0)
        last = bytes[count - 1];
    if (last != 0)
        emit endRequested(last);
}
