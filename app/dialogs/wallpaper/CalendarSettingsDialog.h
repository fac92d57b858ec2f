// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/ui/ResourceDialog.h"

// "Wallpaper calendar" (dialog 1019): whether the month calendar is drawn on
// the primary monitor, where (horizontal and vertical sliders, 0 to 100) and
// how large (25% to 100% of the monitor's height). The preview draws this
// month's calendar into a sample area by the same rule as on the wallpaper;
// it follows a slider when the mouse lets go of it. OK stores the four
// settings; Cancel stores nothing.
class CCalendarSettingsDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CCalendarSettingsDialog(QWidget* parent = nullptr);
    ~CCalendarSettingsDialog() override;

    // Draws the preview again from the controls (also what a slider's
    // release does).
    void UpdateCalendarPreview();

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

  private:
    void OnBnClickedShowCalendar();
    void EnableSliders(bool enable);

    int m_show = 0;
};
