// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>

#include "platform/core/Clock.h"

// A clock for tests: it stands still at the time it was given until the test
// sets or advances it (from any thread).
class FakeClock : public IClock
{
  public:
    explicit FakeClock(qint64 now = 0) : m_now(now) {}

    qint64 Now() const override;
    void Set(qint64 now);
    void Advance(qint64 seconds);

  private:
    std::atomic<qint64> m_now;
};
