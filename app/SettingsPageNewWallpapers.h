// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/PrefPageBaseDialog.h"

// Settings page "New wallpapers": the daily check for new wallpapers and its
// time of day.
class CSettingsPageNewWallpapers : public CPrefPageBaseDialog
{
    Q_OBJECT
  public:
    static constexpr int kDialogId = 1018;
    static constexpr int kIdNotify = 2041;
    static constexpr int kIdTime = 2011;
    static constexpr int kIdTimeLabel = 2071;

    explicit CSettingsPageNewWallpapers(QWidget* parent = nullptr);

    bool IsDataValid() override { return true; }
    bool LoadData() override;
    bool SaveData() override;

  private:
    void OnBnClickedNotifyNewWallpapers();
};
