// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/settings/SettingsPageGeneral.h"

#include <QCheckBox>

#include "OrvelaResourceIds.h"
#include "app/startup/LogOnStart.h"
#include "engine/settings/Settings.h"

// Loads and saves the log-on start choice, kept both as a stored setting and as the session's
// autostart entry.
CSettingsPageGeneral::CSettingsPageGeneral(QWidget* parent) : CPrefPageBaseDialog(IDD_SETTINGS_GENERAL, parent) {}

bool CSettingsPageGeneral::LoadData()
{
    // The box follows the stored setting, not the autostart entry.
    if (auto* box = Item<QCheckBox>(IDC_START_AT_LOG_ON))
        box->setChecked(GetProfileInt(Setting::Settings::StartAtWindowsLogOn) != 0);
    return true;
}

bool CSettingsPageGeneral::SaveData()
{
    // Runs on each accepted dialog, even with the box unchanged, so the entry is set again to
    // match.
    if (auto* box = Item<QCheckBox>(IDC_START_AT_LOG_ON)) {
        WriteProfileInt(Setting::Settings::StartAtWindowsLogOn, box->isChecked() ? 1 : 0);
        // The session starts the program only through its autostart entry.
        SetLogOnStartEntry(box->isChecked());
    }
    return true;
}
