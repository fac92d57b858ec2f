// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <mutex>

#include <QStringList>

#include "platform/system/DesktopWallpaperSetter.h"

// Records every file it is asked to show and answers what the test chose.
// A failure may be one of a late desktop program, which the test then lets
// show the picture after all.
class FakeDesktopWallpaperSetter : public IDesktopWallpaperSetter
{
  public:
    SystemResult ShowWallpaper(const QString& bmpPath) override;
    bool WhenShownLate(std::function<void()> shown) override;

    // late: a failure is watched on until the next call (WhenShownLate).
    void SetResult(SystemResult result, bool late = false);
    QStringList Calls() const;
    // The late desktop program of the last call shows the picture now:
    // true when someone was told.
    bool ShowLate();

  private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
    SystemResult m_result = SystemResult::Ok();
    bool m_late = false;
    bool m_watching = false; // the last call failed late; not shown yet
    std::function<void()> m_shown;
};
