// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QtGlobal>

// Where the program takes the time of day: the stored time stamps (the last
// wallpaper change, the last checks for new versions and new wallpapers),
// the schedule's reckoning and the calendar's month. Seconds since 1970 UTC.
//
// The program answers with the system's clock; tests put a clock they set in
// its place.
class IClock
{
  public:
    virtual ~IClock() = default;
    virtual qint64 Now() const = 0;
};

// The clock the program uses (the system's unless a test replaced it). Safe
// to call from any thread.
std::shared_ptr<IClock> CurrentClock();

// Replaces the process-wide clock; a null pointer brings the system's back.
// Returns the previous clock.
std::shared_ptr<IClock> SetCurrentClock(std::shared_ptr<IClock> clock);
