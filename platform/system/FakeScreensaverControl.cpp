// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/FakeScreensaverControl.h"

SystemResult FakeScreensaverControl::applySettings(bool active, int timeoutSeconds)
{
    std::lock_guard lock(m_mutex);
    m_applied << Applied{active, timeoutSeconds};
    return SystemResult::success();
}

QList<FakeScreensaverControl::Applied> FakeScreensaverControl::applied() const
{
    std::lock_guard lock(m_mutex);
    return m_applied;
}
