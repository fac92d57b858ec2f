// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/SettingsPageNewWallpapers.h"

#include <QCheckBox>
#include <QTimeEdit>

#include "engine/Settings.h"

namespace {
// Moves the check switch and its time of day between the profile and the page, the time being
// stored as minutes since midnight. LoadData ends by bringing the time controls in line with the
// check box, and a click on the box does the same through the same handler. SaveData stores the
// time even when the check is off.
constexpr int kMinutesPerDay = 24 * 60;
}

CSettingsPageNewWallpapers::CSettingsPageNewWallpapers(QWidget* parent) : CPrefPageBaseDialog(kDialogId, parent)
{
    if (auto* box = Item<QCheckBox>(kIdNotify))
        connect(box, &QCheckBox::clicked, this, [this] { OnBnClickedNotifyNewWallpapers(); });
}

bool CSettingsPageNewWallpapers::LoadData()
{
    if (auto* box = Item<QCheckBox>(kIdNotify))
        box->setChecked(GetProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers) == 1);
    int minutes = GetProfileInt(Setting::NewWallpapersDialog::DailyCheckTime);
    // A damaged time (not a minute of one day) shows the usual check time.
    if (minutes < 0 || minutes >= kMinutesPerDay)
        minutes = Setting::NewWallpapersDialog::DailyCheckTime.defaultValue;
    // Minute 545 shows as 9:05 (545 / 60 = 9, remainder 5); SaveData turns it back with 9 * 60 +
    // 5.
    if (auto* time = Item<QTimeEdit>(kIdTime))
        time->setTime(QTime(minutes / 60, minutes % 60));
    // setChecked does not emit clicked, so the handler is called by hand.
    OnBnClickedNotifyNewWallpapers();
    return true;
}

bool CSettingsPageNewWallpapers::SaveData()
{
    if (auto* box = Item<QCheckBox>(kIdNotify))
        WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, box->isChecked() ? 1 : 0);
    if (auto* time = Item<QTimeEdit>(kIdTime))
        WriteProfileInt(Setting::NewWallpapersDialog::DailyCheckTime, time->time().hour() * 60 + time->time().minute());
    return true;
}

void CSettingsPageNewWallpapers::OnBnClickedNotifyNewWallpapers()
{
    auto* box = Item<QCheckBox>(kIdNotify);
    const bool on = box && box->isChecked();
    for (int id : {kIdTimeLabel, kIdTime}) {
        if (QWidget* control = Item(id))
            control->setEnabled(on);
    }
}
