// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <mutex>

#include <QList>

#include "platform/system/ScreensaverControl.h"

// A screensaver switch for tests: the state is what the test sets, applied
// settings are recorded. Without SetServerTimeoutSeconds there is no display;
// with it, applied settings change that idle time as the server's would (the
// server's default being 600 seconds).
class FakeScreensaverControl : public IScreensaverControl
{
  public:
    struct Applied
    {
        bool active = false;
        int timeoutSeconds = 0;
    };

    bool IsServerScreensaverOn() override { return m_on; }
    std::optional<int> ServerTimeoutSeconds() override;
    SystemResult ApplySettings(bool active, int timeoutSeconds) override;

    void SetServerScreensaverOn(bool on) { m_on = on; }
    void SetServerTimeoutSeconds(std::optional<int> seconds);
    QList<Applied> AppliedSettings() const;

  private:
    std::atomic<bool> m_on{false};
    mutable std::mutex m_mutex;
    QList<Applied> m_applied;
    std::optional<int> m_timeout;
};
