// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include "app/schedule/ScheduleTimers.h"

class QTimer;

// The schedule's timers as Qt's single-shot timers of the thread that makes
// them (the user-interface thread).
class QtScheduleTimers : public IScheduleTimers
{
  public:
    QtScheduleTimers();
    ~QtScheduleTimers() override;

    void SetTimeoutHandler(std::function<void(int id)> handler) override;
    void Start(int id, int milliseconds) override;
    void Stop(int id) override;
    bool IsActive(int id) const override;
    int Interval(int id) const override;

  private:
    QTimer* Timer(int id) const;

    std::unique_ptr<QTimer> m_timers[4];
    std::function<void(int id)> m_handler;
};
