// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/wizard/NewInstallWallpaperPage.h"

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperScheduleDialog.h"
#include "engine/settings/Settings.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr int kMinutesPerDay = 24 * 60;

// The time of day as "18:00 PM" (24-hour digits and the AM/PM mark); empty
// for a number that is not a minute of one day.
QString TimeOfDayText(int minutes)
{
    if (minutes < 0 || minutes >= kMinutesPerDay)
        return {};
    const int hour = minutes / 60;
    return FormatString(QStringLiteral("%02d:%02d %s"), hour, minutes % 60,
                        QString::fromLatin1(hour < 12 ? "AM" : "PM"));
}
} // namespace

CNewInstallWallpaperPage::CNewInstallWallpaperPage(QWidget* parent) : CWizardPage(IDD_NEW_INSTALL_WALLPAPER, parent) {}

QString CNewInstallWallpaperPage::ScheduleText()
{
    switch (GetProfileInt(Setting::Wallpapers::Schedule)) {
    case WallpaperScheduleNever:
        return LoadResString(IDS_SCHEDULE_NEVER);
    case WallpaperScheduleInterval: {
        const int seconds = GetProfileInt(Setting::Wallpapers::UpdateSecondInterval);
        return FormatString(LoadResString(IDS_SCHEDULE_INTERVAL), seconds / 60, seconds % 60);
    }
    case WallpaperScheduleDaily:
        return FormatString(LoadResString(IDS_SCHEDULE_DAILY),
                            TimeOfDayText(GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt)));
    default:
        return {};
    }
}

bool CNewInstallWallpaperPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    UpdateScheduleText();
    return true;
}

bool CNewInstallWallpaperPage::OnSetActive()
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CWizardPage::OnSetActive();
}

void CNewInstallWallpaperPage::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_SCHEDULE_TEXT, m_strScheduleText);
}

void CNewInstallWallpaperPage::OnCommand(int id)
{
    if (id == IDC_WHEN_TO_UPDATE)
        OnBnClickedWhenToUpdate();
}

void CNewInstallWallpaperPage::OnBnClickedWhenToUpdate()
{
    // The schedule dialog stores the schedule itself; the frame's timers are
    // not armed yet while the wizard runs.
    if (RunWallpaperScheduleDialog(this, nullptr) == IDOK)
        UpdateScheduleText();
}

void CNewInstallWallpaperPage::UpdateScheduleText()
{
    UpdateData(true);
    m_strScheduleText = ScheduleText();
    UpdateData(false);
}
