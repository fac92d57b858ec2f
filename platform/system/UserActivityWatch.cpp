// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/UserActivityWatch.h"

#include <algorithm>
#include <chrono>

// Xlib's macros last.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// How far the computed moment of the last input may wander without any
// input: the server answers a request a little later at one look than at
// another.
constexpr qint64 kJitterMs = 150;

} // namespace

UserActivityWatch::UserActivityWatch(void* display) : m_display(display)
{
    m_known = LastInput(m_lastInput);
}

bool UserActivityWatch::LastInput(qint64& moment) const
{
    auto* display = static_cast<Display*>(m_display);
    if (!display)
        return false;
    // The clock is read before the request: the server's idle time is taken
    // at that moment or a little later, never earlier.
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info))
        return false;
    moment = now - qint64(info.idle);
    return true;
}

bool UserActivityWatch::UserWasActive()
{
    qint64 moment = 0;
    if (!LastInput(moment))
        return false;
    if (!m_known) {
        m_lastInput = moment;
        m_known = true;
        return false;
    }
    const bool active = moment > m_lastInput + kJitterMs;
    m_lastInput = std::max(m_lastInput, moment);
    return active;
}
