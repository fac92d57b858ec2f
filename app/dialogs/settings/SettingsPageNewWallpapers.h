// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/dialogs/settings/PrefPageBaseDialog.h"

// Settings page "New wallpapers": the daily check for new wallpapers and its
// time of day.
class CSettingsPageNewWallpapers : public CPrefPageBaseDialog
{
    Q_OBJECT
  public:
    explicit CSettingsPageNewWallpapers(QWidget* parent = nullptr);

    bool IsDataValid() override { return true; }
    bool LoadData() override;
    bool SaveData() override;

  private:
    void OnBnClickedNotifyNewWallpapers();
};
