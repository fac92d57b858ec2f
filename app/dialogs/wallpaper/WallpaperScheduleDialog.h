// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/ui/ResourceDialog.h"

class CMainFrame;

// "When to update the desktop wallpaper" (dialog 1024): never, every so many
// minutes and seconds, or once a day at a time of day. OK stores the mode,
// the interval and the time of day (all three, whatever the mode); Cancel
// stores nothing. The dialog touches no timer: its opener re-arms the
// frame's schedule when the stored values changed (RunWallpaperScheduleDialog
// does both).
class CWallpaperScheduleDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CWallpaperScheduleDialog(QWidget* parent = nullptr);
    ~CWallpaperScheduleDialog() override;

    // The interval as the edits show it (members, after the last reading).
    int Minutes() const { return m_minutes; }
    int Seconds() const { return m_seconds; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

  private:
    void OnBnClickedScheduleOption();
    // Reads back and checks the field the user changed (only that one).
    void OnEnChangeInterval(int id);
    void ApplyIntervalFloor();
    void UpdateControlStates();
    // 0 never, 1 interval, 2 daily; -1 when no option is checked.
    int CheckedMode() const;

    int m_minutes = 0;
    int m_seconds = 0;
    // The one field DoDataExchange moves (0: both).
    int m_onlyControl = 0;
};

// The schedule as stored: mode, interval in seconds, time of day in minutes.
struct WallpaperScheduleValues
{
    int mode = 1;
    int secondInterval = 60;
    int everyDayAt = 360;
};
WallpaperScheduleValues ReadWallpaperScheduleValues();

// What the frame's schedule timers need after the schedule dialog ended with
// OK: a change of mode to never kills them; a change to an interval or a time
// of day, or a new interval (interval mode) or time (daily mode), kills and
// re-arms them; anything else leaves them alone.
void ApplyWallpaperScheduleChange(CMainFrame& frame, const WallpaperScheduleValues& before,
                                  const WallpaperScheduleValues& after);

// Runs the dialog modally and, after OK, re-arms the frame's schedule timers
// as ApplyWallpaperScheduleChange says (no frame: nothing to re-arm, as in
// the first-run wizard). Returns IDOK or IDCANCEL.
int RunWallpaperScheduleDialog(QWidget* parent, CMainFrame* frame);
