// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

// The schedule's timers: one id each, by which the timeout handler, the
// frame and the tests tell the four apart.
inline constexpr int IDT_UPDATE_NOW = 1001;
inline constexpr int IDT_UPDATE_INTERVAL = 1002;
inline constexpr int IDT_UPDATE_DAILY = 1003;
inline constexpr int IDT_CHECK_NEW_WALLPAPERS = 1004;

// The schedule's four single-shot timers, by id. A timer that runs out is no
// longer armed and calls the handler with its id. The program counts them
// with Qt's timers; tests run them out by hand, so that no test waits.
class IScheduleTimers
{
  public:
    virtual ~IScheduleTimers() = default;
    virtual void SetTimeoutHandler(std::function<void(int id)> handler) = 0;
    // Arms the timer, afresh when it was armed already. Unknown ids are ignored.
    virtual void Start(int id, int milliseconds) = 0;
    virtual void Stop(int id) = 0;
    virtual bool IsActive(int id) const = 0;
    // The interval of an armed timer; 0 when it is not armed.
    virtual int Interval(int id) const = 0;
};
