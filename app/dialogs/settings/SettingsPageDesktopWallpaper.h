// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/dialogs/settings/PrefPageBaseDialog.h"

// Settings page "Desktop wallpaper": the two rules of the automatic update.
class CSettingsPageDesktopWallpaper : public CPrefPageBaseDialog
{
    Q_OBJECT
  public:
    explicit CSettingsPageDesktopWallpaper(QWidget* parent = nullptr);

    bool IsDataValid() override { return true; }
    bool LoadData() override;
    bool SaveData() override;
};
