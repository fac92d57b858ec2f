// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/settings/SettingsPageDesktopWallpaper.h"

#include <QCheckBox>

#include "OrvelaResourceIds.h"
#include "engine/settings/Settings.h"

// Carries two check boxes to and from the settings store, which holds them as integers. LoadData
// runs when the settings dialog opens and SaveData when it is accepted.
CSettingsPageDesktopWallpaper::CSettingsPageDesktopWallpaper(QWidget* parent)
    : CPrefPageBaseDialog(IDD_SETTINGS_DESKTOP_WALLPAPER, parent)
{
}

bool CSettingsPageDesktopWallpaper::LoadData()
{
    // Any value other than 0 shows as checked, so a stored 2 comes back as 1 after saving.
    if (auto* box = Item<QCheckBox>(IDC_UPDATE_ON_RESOLUTION_CHANGE))
        box->setChecked(GetProfileInt(Setting::Wallpapers::UpdateResolutionChanged) != 0);
    if (auto* box = Item<QCheckBox>(IDC_NOT_WHILE_SCREENSAVER_RUNS))
        box->setChecked(GetProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning) != 0);
    return true;
}

bool CSettingsPageDesktopWallpaper::SaveData()
{
    // If the template lacks the box, the stored value stays untouched instead of becoming 0.
    if (auto* box = Item<QCheckBox>(IDC_UPDATE_ON_RESOLUTION_CHANGE))
        WriteProfileInt(Setting::Wallpapers::UpdateResolutionChanged, box->isChecked() ? 1 : 0);
    if (auto* box = Item<QCheckBox>(IDC_NOT_WHILE_SCREENSAVER_RUNS))
        WriteProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning, box->isChecked() ? 1 : 0);
    return true;
}
