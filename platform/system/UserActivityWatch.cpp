// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/UserActivityWatch.h"

#include <algorithm>
#include <chrono>

// Xlib's macros last.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The server counts in whole milliseconds of a clock that may lag this
// process's by about one: a computed moment of input may lie that much too
// late.
constexpr qint64 kClockSlackMs = 3;

qint64 Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

UserActivityWatch::UserActivityWatch(void* display) : m_display(display)
{
    // Any input after this moment counts, even one that follows the
    // previous input (the reset of the idle time at activation) at once.
    m_lastInput = Now();
}

bool UserActivityWatch::LastInput(qint64& moment) const
{
    auto* display = static_cast<Display*>(m_display);
    if (!display)
        return false;
    // The clock is read before the request: the server's idle time is taken
    // at that moment or a little later, so the computed moment of the last
    // input is never later than the real one (but for the server's clock).
    const qint64 now = Now();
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
    const bool active = moment > m_lastInput + kClockSlackMs;
    m_lastInput = std::max(m_lastInput, moment);
    return active;
}
