// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/FakeScreensaverControl.h"

// Records each requested pair of settings under a mutex and reports success, without touching a
// real screensaver; AppliedSettings returns a copy, oldest first.
SystemResult FakeScreensaverControl::ApplySettings(bool active, int timeoutSeconds)
{
    std::lock_guard lock(m_mutex);
    m_applied << Applied{active, timeoutSeconds};
    return SystemResult::Ok();
}

QList<FakeScreensaverControl::Applied> FakeScreensaverControl::AppliedSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_applied;
}
