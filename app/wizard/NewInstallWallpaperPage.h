// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "app/wizard/WizardPage.h"

// Wizard page "Desktop wallpaper": tells when the wallpaper changes by itself
// and opens the schedule dialog, which stores the schedule.
class CNewInstallWallpaperPage : public CWizardPage
{
    Q_OBJECT
  public:
    explicit CNewInstallWallpaperPage(QWidget* parent = nullptr);
    bool OnSetActive() override;

    QString m_strScheduleText;

    // The text for the stored schedule (empty for an unknown mode).
    static QString ScheduleText();

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCommand(int id) override;

  private:
    void OnBnClickedWhenToUpdate();
    void UpdateScheduleText();
};
