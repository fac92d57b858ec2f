// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <mutex>

#include <QStringList>

#include "platform/system/DesktopWallpaperSetter.h"

// Records every file it is asked to show and answers what the test chose.
class FakeDesktopWallpaperSetter : public IDesktopWallpaperSetter
{
  public:
    SystemResult ShowWallpaper(const QString& bmpPath) override;

    void SetResult(SystemResult result);
    QStringList Calls() const;

  private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
    SystemResult m_result = SystemResult::Ok();
};
