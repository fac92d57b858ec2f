// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeScreensaverControl.h"

// Records every applied setting and, once a test has set an idle time, moves that time too:
// inactive gives 0, active with 300 gives 300, active with 0 or less gives 600. With no idle time
// set, the call is still recorded and succeeds.
SystemResult FakeScreensaverControl::ApplySettings(bool active, int timeoutSeconds)
{
    std::lock_guard lock(m_mutex);
    m_applied << Applied{active, timeoutSeconds};
    if (m_timeout)
        m_timeout = !active ? 0 : timeoutSeconds > 0 ? timeoutSeconds : 600;
    return SystemResult::Ok();
}

std::optional<int> FakeScreensaverControl::ServerTimeoutSeconds()
{
    std::lock_guard lock(m_mutex);
    return m_timeout;
}

void FakeScreensaverControl::SetServerTimeoutSeconds(std::optional<int> seconds)
{
    std::lock_guard lock(m_mutex);
    m_timeout = seconds;
}

QList<FakeScreensaverControl::Applied> FakeScreensaverControl::AppliedSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_applied;
}
