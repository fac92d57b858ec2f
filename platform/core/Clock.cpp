// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/Clock.h"

#include "platform/core/ServiceSlot.h"
#include "platform/core/SystemClock.h"

namespace {

// Hands out and swaps the process-wide clock through one function-local static slot, constructed
// on first use, so even calls during static initialization find it ready.
ServiceSlot<IClock>& ClockSlot()
{
    static ServiceSlot<IClock> slot([] { return std::make_shared<SystemClock>(); });
    return slot;
}

} // namespace

std::shared_ptr<IClock> CurrentClock()
{
    return ClockSlot().Get();
}

std::shared_ptr<IClock> SetCurrentClock(std::shared_ptr<IClock> clock)
{
    return ClockSlot().Set(std::move(clock));
}
