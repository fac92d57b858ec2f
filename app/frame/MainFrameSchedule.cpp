// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The wallpaper schedule of the frame: its four single-shot timers, the next
// change they bring (by interval, daily, at once) and the daily check for
// new wallpapers, and the re-composition after a change of the monitors.
#include "app/frame/MainFrame.h"

#include <algorithm>
#include <climits>
#include <optional>

#include <QDateTime>
#include <QTimer>

#include "OrvelaResourceIds.h"
#include "app/frame/MainView.h"
#include "engine/desktop/AppData.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

namespace {

constexpr int kTimerIds[4] = {IDT_UPDATE_NOW, IDT_UPDATE_INTERVAL, IDT_UPDATE_DAILY, IDT_CHECK_NEW_WALLPAPERS};
constexpr int kMinuteMs = 60000;

// Today at a number of minutes after midnight, in local time; nothing for a
// stored number that is no time of day.
std::optional<qint64> TodayAt(qint64 now, int minutes)
{
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    return QDateTime(today, QTime(minutes / 60, minutes % 60)).toSecsSinceEpoch();
}

} // namespace

void CMainFrame::CreateTimers()
{
    for (int i = 0; i < 4; ++i) {
        m_timers[i] = new QTimer(this);
        m_timers[i]->setSingleShot(true);
        const int id = kTimerIds[i];
        connect(m_timers[i], &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
}

void CMainFrame::ArmStartupTimers()
{
    if (GetProfileInt(Setting::Wallpapers::Schedule) != 0)
        StartScheduleTimer();

    if (GetProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers) == 1)
        ArmTimer(IDT_CHECK_NEW_WALLPAPERS, kMinuteMs);
}

QTimer* CMainFrame::Timer(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kTimerIds[i] == id)
            return m_timers[i];
    return nullptr;
}

void CMainFrame::ArmTimer(int id, int milliseconds)
{
    if (QTimer* timer = Timer(id))
        timer->start(milliseconds);
}

void CMainFrame::KillTimer(int id)
{
    if (QTimer* timer = Timer(id))
        timer->stop();
}

bool CMainFrame::IsTimerArmed(int id) const
{
    const QTimer* timer = Timer(id);
    return timer && timer->isActive();
}

int CMainFrame::TimerInterval(int id) const
{
    const QTimer* timer = Timer(id);
    return timer && timer->isActive() ? timer->interval() : 0;
}

void CMainFrame::StartScheduleTimer()
{
    if (IsTimerArmed(IDT_UPDATE_NOW) || IsTimerArmed(IDT_UPDATE_INTERVAL) || IsTimerArmed(IDT_UPDATE_DAILY))
        return;
    switch (GetProfileInt(Setting::Wallpapers::Schedule)) {
    case WallpaperScheduleInterval: {
        // A timer takes at most INT_MAX milliseconds.
        const qint64 seconds = std::clamp<qint64>(GetUpdateSecondInterval(), 1, INT_MAX / 1000);
        ArmTimer(IDT_UPDATE_INTERVAL, int(seconds * 1000));
        break;
    }
    case WallpaperScheduleDaily:
        ArmTimer(IDT_UPDATE_DAILY, kMinuteMs);
        break;
    default:
        break;
    }
}

void CMainFrame::KillScheduleTimers()
{
    KillTimer(IDT_UPDATE_NOW);
    KillTimer(IDT_UPDATE_INTERVAL);
    KillTimer(IDT_UPDATE_DAILY);
}

void CMainFrame::TriggerWallpaperUpdate()
{
    KillScheduleTimers();
    ArmTimer(IDT_UPDATE_NOW, 100);
}

void CMainFrame::OnTimer(int id)
{
    switch (id) {
    case IDT_UPDATE_NOW:
    case IDT_UPDATE_INTERVAL: {
        const bool userInitiated = id == IDT_UPDATE_NOW || IsTimerArmed(IDT_UPDATE_NOW);
        KillTimer(IDT_UPDATE_NOW);
        KillTimer(IDT_UPDATE_INTERVAL);
        // The pending image is read only while no worker can change it.
        const bool free = !m_wallpaperUpdateThread.IsBusy();
        const bool mayStart =
            free && (!m_bWallpaperInterfaceActive || !theWallpaperManager.GetPendingWallpaperPath().isEmpty());
        if (mayStart)
            StartWallpaperUpdateThread(userInitiated);
        else if (GetWallpaperSchedule() != WallpaperScheduleNever)
            StartScheduleTimer();
        break;
    }
    case IDT_UPDATE_DAILY: {
        KillTimer(IDT_UPDATE_DAILY);
        const qint64 now = GetCurrentTime() / 60 * 60;
        const std::optional<qint64> due = TodayAt(now, GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt));
        if (due && now >= *due && GetWallpaperLastUpdateTime() < *due && !m_bWallpaperInterfaceActive &&
            !m_wallpaperUpdateThread.IsBusy()) {
            StartWallpaperUpdateThread(false);
        } else if (GetWallpaperSchedule() != WallpaperScheduleNever) {
            StartScheduleTimer();
        }
        break;
    }
    case IDT_CHECK_NEW_WALLPAPERS: {
        KillTimer(IDT_CHECK_NEW_WALLPAPERS);
        const qint64 now = GetCurrentTime();
        const qint64 last = GetNewWallpapersLastCheckTime();
        if (QDateTime::fromSecsSinceEpoch(last).date() != QDateTime::fromSecsSinceEpoch(now).date()) {
            const std::optional<qint64> due = TodayAt(now, GetNewWallpapersDailyCheckTime());
            if (due && now >= *due) {
                // The daily check asks the maker's server only where one is
                // set up; the shipped placeholder answers nobody.
                if (!IsPlaceholderServer(GetDownloadServer())) {
                    SetNewWallpapersLastCheckTime(now);
                    StartNewWallpapersCheck(false);
                }
            }
        }
        ArmTimer(IDT_CHECK_NEW_WALLPAPERS, kMinuteMs);
        break;
    }
    default:
        break;
    }
}

void CMainFrame::OnNextWallpaper()
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    if (m_bWallpaperInterfaceActive && theWallpaperManager.GetPendingWallpaperPath().isEmpty()) {
        AppMessageBox(this, LoadResString(IDS_WALLPAPER_INTERFACE_ACTIVE), MsgIcon::Information);
        return;
    }
    KillScheduleTimers();
    TriggerWallpaperUpdate();
}

void CMainFrame::OnPreviousWallpaper()
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    if (m_bWallpaperInterfaceActive) {
        AppMessageBox(this, LoadResString(IDS_WALLPAPER_INTERFACE_ACTIVE), MsgIcon::Information);
        return;
    }
    KillScheduleTimers();
    g_bNextDirection = false;
    TriggerWallpaperUpdate();
}

void CMainFrame::OnSettingChange(bool wallpaperChanged)
{
    if (theAppData.m_desktopInfo.HasChanged() && GetProfileInt(Setting::Wallpapers::UpdateResolutionChanged) != 0) {
        CWaitCursor cursor;
        WaitForWallpaperUpdateWorker();
        theAppData.m_desktopInfo.Rebuild();
        KillScheduleTimers();
        g_bReapplyWallpaper = true;
        ArmTimer(IDT_UPDATE_INTERVAL, 100);
    }
    if (wallpaperChanged && !IsDesktopWallpaperManaged() && m_pActiveView && m_pActiveView->GetCurrentTab() == 0)
        OnRefreshPage();
}
