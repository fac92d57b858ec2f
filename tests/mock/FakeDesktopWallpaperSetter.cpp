// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeDesktopWallpaperSetter.h"

#include <utility>

SystemResult FakeDesktopWallpaperSetter::ShowWallpaper(const QString& bmpPath)
{
    std::lock_guard lock(m_mutex);
    m_calls << bmpPath;
    // Only a failure set as late is watched; after a success WhenShownLate returns false, whatever
    // m_late says.
    m_watching = !m_result.ok && m_late;
    // Drops the callback of an earlier call, so ShowLate cannot report this newer picture to it.
    m_shown = nullptr;
    return m_result;
}

bool FakeDesktopWallpaperSetter::WhenShownLate(std::function<void()> shown)
{
    std::lock_guard lock(m_mutex);
    if (!m_watching)
        return false;
    m_shown = std::move(shown);
    return true;
}

void FakeDesktopWallpaperSetter::SetResult(SystemResult result, bool late)
{
    std::lock_guard lock(m_mutex);
    m_result = std::move(result);
    m_late = late;
}

bool FakeDesktopWallpaperSetter::ShowLate()
{
    std::function<void()> shown;
    {
        std::lock_guard lock(m_mutex);
        shown = std::exchange(m_shown, nullptr);
        // Ends the watch even if no callback was left, so a second ShowLate returns false.
        m_watching = false;
    }
    if (!shown)
        return false;
    // Called with the mutex released, so the callback may use this object again without a
    // deadlock.
    shown();
    return true;
}

QStringList FakeDesktopWallpaperSetter::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}
