// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/SettingsPageDesktopWallpaper.h"

#include <QCheckBox>

#include "engine/Settings.h"

// Fills the two check boxes of the desktop wallpaper page from the stored profile values and
// writes them back, each half of the work skipping a control that Item does not find and reporting
// success either way.
CSettingsPageDesktopWallpaper::CSettingsPageDesktopWallpaper(QWidget* parent) : CPrefPageBaseDialog(kDialogId, parent)
{
}

bool CSettingsPageDesktopWallpaper::LoadData()
{
    // A stored number other than 0 shows as checked, while SaveData writes just 0 or 1.
    if (auto* box = Item<QCheckBox>(kIdUpdateOnResolutionChange))
        box->setChecked(GetProfileInt(Setting::Wallpapers::UpdateResolutionChanged) != 0);
    if (auto* box = Item<QCheckBox>(kIdNotWhileScreensaverRuns))
        box->setChecked(GetProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning) != 0);
    return true;
}

bool CSettingsPageDesktopWallpaper::SaveData()
{
    if (auto* box = Item<QCheckBox>(kIdUpdateOnResolutionChange))
        WriteProfileInt(Setting::Wallpapers::UpdateResolutionChanged, box->isChecked() ? 1 : 0);
    if (auto* box = Item<QCheckBox>(kIdNotWhileScreensaverRuns))
        WriteProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning, box->isChecked() ? 1 : 0);
    return true;
}
