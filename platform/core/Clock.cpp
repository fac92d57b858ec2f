// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/Clock.h"

#include <mutex>

#include "platform/core/SystemClock.h"

namespace {

std::mutex g_mutex;
std::shared_ptr<IClock> g_clock;

} // namespace

std::shared_ptr<IClock> CurrentClock()
{
    std::lock_guard lock(g_mutex);
    if (!g_clock)
        g_clock = std::make_shared<SystemClock>();
    return g_clock;
}

std::shared_ptr<IClock> SetCurrentClock(std::shared_ptr<IClock> clock)
{
    std::lock_guard lock(g_mutex);
    std::shared_ptr<IClock> previous = std::move(g_clock);
    g_clock = std::move(clock);
    if (!previous)
        previous = std::make_shared<SystemClock>();
    return previous;
}
