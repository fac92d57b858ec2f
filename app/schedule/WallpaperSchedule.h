// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include "app/schedule/ScheduleTimers.h"
#include "app/schedule/WallpaperScheduleHost.h"

// When the wallpaper changes: by interval, once a day, or at once when the
// user asks for the next or previous image; and the daily check for new
// wallpapers. It owns the four timers and the choice the next update makes
// (next, previous, the current one again), reads the schedule's settings and
// the time through the settings store's clock, and reaches the program only
// through its host. User-interface thread.
class CWallpaperSchedule
{
  public:
    CWallpaperSchedule(IWallpaperScheduleHost& host, std::unique_ptr<IScheduleTimers> timers);
    ~CWallpaperSchedule();
    CWallpaperSchedule(const CWallpaperSchedule&) = delete;
    CWallpaperSchedule& operator=(const CWallpaperSchedule&) = delete;

    // The schedule's timer and the new-wallpapers check's, as the settings
    // ask when the program starts.
    void ArmStartupTimers();
    // The user has just let the program manage the wallpaper: the first one
    // comes now, as a scheduled change, rather than one whole interval later.
    void ArmFirstChange();
    // Arms the interval or daily timer as the settings ask, unless a change
    // is already on its way.
    void StartScheduleTimer();
    void KillScheduleTimers();
    // Every timer, the new-wallpapers check's too: the program is closing.
    void StopAllTimers();
    // A change at once (a tenth of a second), as the user's own.
    void TriggerWallpaperUpdate();
    // A timer ran out (the timers call this themselves).
    void OnTimer(int id);
    bool IsTimerArmed(int id) const;
    int TimerInterval(int id) const;

    // The user's Next and Previous commands: refused while an update runs,
    // and with a message while the lists are being edited (Next goes through
    // when that page has chosen the image).
    void OnNextWallpaper();
    void OnPreviousWallpaper();
    // The monitors changed: the current image is composed again for them.
    void ReapplyAfterMonitorChange();

    // What the next update is to do, handed to its worker as it starts:
    // "Previous" and the re-composition hold for that one update only, and
    // then the schedule goes forward again.
    WallpaperUpdateKind TakeUpdateKind();
    // The next update shows the next image (not the previous one).
    bool IsNextDirection() const { return m_nextDirection; }
    // The next update composes the current image again.
    bool IsReapplyRequested() const { return m_reapply; }

  private:
    void StartWallpaperUpdate(bool userInitiated);

    IWallpaperScheduleHost& m_host;
    std::unique_ptr<IScheduleTimers> m_timers;
    bool m_nextDirection = true;
    bool m_reapply = false;
};
