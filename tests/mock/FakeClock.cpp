// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeClock.h"

// Keeps the time in one atomic value, so advances from several threads add up and none is lost.
qint64 FakeClock::Now() const
{
    return m_now.load();
}

void FakeClock::Set(qint64 now)
{
    m_now.store(now);
}

void FakeClock::Advance(qint64 seconds)
{
    m_now.fetch_add(seconds);
}
