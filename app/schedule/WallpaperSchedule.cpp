// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/schedule/WallpaperSchedule.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include <QDateTime>

#include "engine/settings/Settings.h"

namespace {

constexpr int kMinuteMs = 60000;

// The local date and time of a moment, to compare wall-clock times.
std::pair<QDate, QTime> LocalWallClock(qint64 time)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
    return {local.date(), local.time()};
}

// Today at a number of minutes after midnight, in local time; nothing for a
// stored number that is no time of day. On the day the clocks go forward a
// time in the skipped hour gives the first minute that exists after it (the
// moment the clocks change), not the same time an hour later; on the day
// they go back a time of the repeated hour gives its first occurrence.
std::optional<qint64> TodayAt(qint64 now, int minutes)
{
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const QTime at(minutes / 60, minutes % 60);
    // The wall-clock time read as UTC, less the offsets in force at the
    // start and at the end of the day: on a day without a change both give
    // the moment; on a day with one, the moment lies between them.
    const qint64 asUtc = QDateTime(today, at, Qt::UTC).toSecsSinceEpoch();
    const int offsetA = today.startOfDay().offsetFromUtc();
    const int offsetB = today.endOfDay().offsetFromUtc();
    const qint64 first = asUtc - std::max(offsetA, offsetB);
    const qint64 last = asUtc - std::min(offsetA, offsetB);
    const std::pair<QDate, QTime> wanted{today, at};
    for (qint64 time = first; time < last; time += 60) {
        if (LocalWallClock(time) >= wanted)
            return time;
    }
    return last;
}

} // namespace

CWallpaperSchedule::CWallpaperSchedule(IWallpaperScheduleHost& host, std::unique_ptr<IScheduleTimers> timers)
    : m_host(host), m_timers(std::move(timers))
{
    m_timers->SetTimeoutHandler([this](int id) { OnTimer(id); });
}

CWallpaperSchedule::~CWallpaperSchedule()
{
    StopAllTimers();
    m_timers->SetTimeoutHandler(nullptr);
}

void CWallpaperSchedule::ArmStartupTimers()
{
    if (GetProfileInt(Setting::Wallpapers::Schedule) != 0)
        StartScheduleTimer();

    if (GetProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers) == 1)
        m_timers->Start(IDT_CHECK_NEW_WALLPAPERS, kMinuteMs);
}

void CWallpaperSchedule::ArmFirstChange()
{
    if (GetWallpaperSchedule() != WallpaperScheduleNever)
        m_timers->Start(IDT_UPDATE_INTERVAL, 0);
}

bool CWallpaperSchedule::IsTimerArmed(int id) const
{
    return m_timers->IsActive(id);
}

int CWallpaperSchedule::TimerInterval(int id) const
{
    return m_timers->Interval(id);
}

void CWallpaperSchedule::StartScheduleTimer()
{
    if (IsTimerArmed(IDT_UPDATE_NOW) || IsTimerArmed(IDT_UPDATE_INTERVAL) || IsTimerArmed(IDT_UPDATE_DAILY))
        return;
    switch (GetProfileInt(Setting::Wallpapers::Schedule)) {
    case WallpaperScheduleInterval: {
        // A timer takes at most INT_MAX milliseconds.
        const qint64 seconds = std::clamp<qint64>(GetUpdateSecondInterval(), 1, INT_MAX / 1000);
        m_timers->Start(IDT_UPDATE_INTERVAL, int(seconds * 1000));
        break;
    }
    case WallpaperScheduleDaily:
        m_timers->Start(IDT_UPDATE_DAILY, kMinuteMs);
        break;
    default:
        break;
    }
}

void CWallpaperSchedule::KillScheduleTimers()
{
    m_timers->Stop(IDT_UPDATE_NOW);
    m_timers->Stop(IDT_UPDATE_INTERVAL);
    m_timers->Stop(IDT_UPDATE_DAILY);
}

void CWallpaperSchedule::StopAllTimers()
{
    KillScheduleTimers();
    m_timers->Stop(IDT_CHECK_NEW_WALLPAPERS);
}

void CWallpaperSchedule::TriggerWallpaperUpdate()
{
    KillScheduleTimers();
    m_timers->Start(IDT_UPDATE_NOW, 100);
}

void CWallpaperSchedule::StartWallpaperUpdate(bool userInitiated)
{
    m_host.StartWallpaperUpdate(userInitiated, TakeUpdateKind());
}

WallpaperUpdateKind CWallpaperSchedule::TakeUpdateKind()
{
    const WallpaperUpdateKind kind = m_reapply         ? WallpaperUpdateKind::Reapply
                                     : m_nextDirection ? WallpaperUpdateKind::Next
                                                       : WallpaperUpdateKind::Previous;
    m_reapply = false;
    m_nextDirection = true;
    return kind;
}

void CWallpaperSchedule::OnTimer(int id)
{
    switch (id) {
    case IDT_UPDATE_NOW:
    case IDT_UPDATE_INTERVAL: {
        const bool userInitiated = id == IDT_UPDATE_NOW || IsTimerArmed(IDT_UPDATE_NOW);
        m_timers->Stop(IDT_UPDATE_NOW);
        m_timers->Stop(IDT_UPDATE_INTERVAL);
        // The pending image is read only while no worker can change it.
        const bool free = !m_host.IsWallpaperUpdateRunning();
        const bool mayStart = free && (!m_host.IsWallpaperInterfaceActive() || m_host.HasPendingWallpaper());
        if (mayStart)
            StartWallpaperUpdate(userInitiated);
        else if (GetWallpaperSchedule() != WallpaperScheduleNever)
            StartScheduleTimer();
        break;
    }
    case IDT_UPDATE_DAILY: {
        m_timers->Stop(IDT_UPDATE_DAILY);
        const qint64 now = GetCurrentTime() / 60 * 60;
        const std::optional<qint64> due = TodayAt(now, GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt));
        if (due && now >= *due && GetWallpaperLastUpdateTime() < *due && !m_host.IsWallpaperInterfaceActive() &&
            !m_host.IsWallpaperUpdateRunning()) {
            StartWallpaperUpdate(false);
        } else if (GetWallpaperSchedule() != WallpaperScheduleNever) {
            StartScheduleTimer();
        }
        break;
    }
    case IDT_CHECK_NEW_WALLPAPERS: {
        m_timers->Stop(IDT_CHECK_NEW_WALLPAPERS);
        const qint64 now = GetCurrentTime();
        const qint64 last = GetNewWallpapersLastCheckTime();
        if (QDateTime::fromSecsSinceEpoch(last).date() != QDateTime::fromSecsSinceEpoch(now).date()) {
            const std::optional<qint64> due = TodayAt(now, GetNewWallpapersDailyCheckTime());
            if (due && now >= *due) {
                // The daily check asks the maker's server only where one is
                // set up; the shipped placeholder answers nobody.
                if (!IsPlaceholderServer(GetDownloadServer())) {
                    SetNewWallpapersLastCheckTime(now);
                    m_host.StartDailyNewWallpapersCheck();
                }
            }
        }
        m_timers->Start(IDT_CHECK_NEW_WALLPAPERS, kMinuteMs);
        break;
    }
    default:
        break;
    }
}

void CWallpaperSchedule::OnNextWallpaper()
{
    if (m_host.IsWallpaperUpdateRunning())
        return;
    if (m_host.IsWallpaperInterfaceActive() && !m_host.HasPendingWallpaper()) {
        m_host.ShowWallpaperInterfaceActive();
        return;
    }
    TriggerWallpaperUpdate();
}

void CWallpaperSchedule::OnPreviousWallpaper()
{
    if (m_host.IsWallpaperUpdateRunning())
        return;
    if (m_host.IsWallpaperInterfaceActive()) {
        m_host.ShowWallpaperInterfaceActive();
        return;
    }
    m_nextDirection = false;
    TriggerWallpaperUpdate();
}

void CWallpaperSchedule::ReapplyAfterMonitorChange()
{
    KillScheduleTimers();
    m_reapply = true;
    m_timers->Start(IDT_UPDATE_INTERVAL, 100);
}
