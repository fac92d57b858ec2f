// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/settings/SettingsPageNewWallpapers.h"

#include <QCheckBox>
#include <QTimeEdit>

#include "OrvelaResourceIds.h"
#include "engine/settings/Settings.h"

namespace {
// Shows and stores whether new wallpapers are checked for and at what time of day. The time is
// kept as minutes since midnight, split into hour and minute by LoadData and joined again by
// SaveData. The check box governs whether the time controls are enabled, after a load as well as
// after a click.
constexpr int kMinutesPerDay = 24 * 60;
}

CSettingsPageNewWallpapers::CSettingsPageNewWallpapers(QWidget* parent)
    : CPrefPageBaseDialog(IDD_SETTINGS_NEW_WALLPAPERS, parent)
{
    if (auto* box = Item<QCheckBox>(IDC_NOTIFY_NEW_WALLPAPERS))
        connect(box, &QCheckBox::clicked, this, [this] { OnBnClickedNotifyNewWallpapers(); });
}

bool CSettingsPageNewWallpapers::LoadData()
{
    // Only the value 1 checks the box; any other number shows it unchecked.
    if (auto* box = Item<QCheckBox>(IDC_NOTIFY_NEW_WALLPAPERS))
        box->setChecked(GetProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers) == 1);
    int minutes = GetProfileInt(Setting::NewWallpapersDialog::DailyCheckTime);
    // A damaged time (not a minute of one day) shows the usual check time.
    if (minutes < 0 || minutes >= kMinutesPerDay)
        minutes = Setting::NewWallpapersDialog::DailyCheckTime.defaultValue;
    // 570 minutes become 9:30. QTime accepts hours 0 to 23 only, hence the range check before
    // this.
    if (auto* time = Item<QTimeEdit>(IDC_CHECK_TIME))
        time->setTime(QTime(minutes / 60, minutes % 60));
    // setChecked does not emit clicked, so the time controls are brought into line here.
    OnBnClickedNotifyNewWallpapers();
    return true;
}

bool CSettingsPageNewWallpapers::SaveData()
{
    if (auto* box = Item<QCheckBox>(IDC_NOTIFY_NEW_WALLPAPERS))
        WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, box->isChecked() ? 1 : 0);
    // The reverse of loading: 9:30 gives 9 * 60 + 30 = 570. The time is stored even while the box
    // is off.
    if (auto* time = Item<QTimeEdit>(IDC_CHECK_TIME))
        WriteProfileInt(Setting::NewWallpapersDialog::DailyCheckTime, time->time().hour() * 60 + time->time().minute());
    return true;
}

void CSettingsPageNewWallpapers::OnBnClickedNotifyNewWallpapers()
{
    auto* box = Item<QCheckBox>(IDC_NOTIFY_NEW_WALLPAPERS);
    const bool on = box && box->isChecked();
    for (int id : {IDC_CHECK_TIME_LABEL, IDC_CHECK_TIME}) {
        if (QWidget* control = Item(id))
            control->setEnabled(on);
    }
}
