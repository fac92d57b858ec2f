// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeDesktopWallpaperSetter.h"

SystemResult FakeDesktopWallpaperSetter::ShowWallpaper(const QString& bmpPath)
{
    std::lock_guard lock(m_mutex);
    m_calls << bmpPath;
    return m_result;
}

void FakeDesktopWallpaperSetter::SetResult(SystemResult result)
{
    std::lock_guard lock(m_mutex);
    m_result = std::move(result);
}

QStringList FakeDesktopWallpaperSetter::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}
