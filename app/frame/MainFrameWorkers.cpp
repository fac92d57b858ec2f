// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The frame's three worker records: starting the wallpaper update, the
// screensaver and the new-wallpapers check on threads of their own, waiting
// for them, and the messages by which their results reach the frame.
#include "app/frame/MainFrame.h"

#include "OrvelaResourceIds.h"
#include "app/frame/MainView.h"
#include "app/frame/WorkerThreads.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/UiThreadChannel.h"

void CMainFrame::StartWorker(WORKER_THREAD_DATA& record, std::function<void()> body)
{
    // After the exit sequence no worker starts (a delayed screensaver start
    // may still come due).
    if (m_exited)
        return;
    m_workers.Start(record, this, std::move(body));
}

void CMainFrame::StartWallpaperUpdateThread(bool userInitiated)
{
    if (m_workers.WallpaperUpdate().IsBusy())
        return;
    StartWallpaperUpdate(userInitiated, m_schedule->TakeUpdateKind());
}

void CMainFrame::StartWallpaperUpdate(bool userInitiated, WallpaperUpdateKind kind)
{
    WORKER_THREAD_DATA& record = m_workers.WallpaperUpdate();
    if (record.IsBusy())
        return;
    record.value = static_cast<int>(static_cast<std::uint32_t>(GetCurrentTime()));
    record.userInitiated = userInitiated;
    // The worker changes the wallpaper on a copy of the manager (and of the
    // monitor table) and hands the result back to this thread.
    CWallpaperManager& manager = m_state.Wallpapers();
    std::shared_ptr<CWallpaperManager> snapshot = manager.TakeSnapshot(m_state.Monitors());
    StartWorker(record,
                [&record, kind, snapshot, &manager] { WallpaperUpdateThreadProc(record, kind, *snapshot, manager); });
}

void CMainFrame::StartScreensaverThread()
{
    WORKER_THREAD_DATA& record = m_workers.Screensaver();
    if (record.IsBusy())
        return;
    record.value = static_cast<int>(static_cast<std::uint32_t>(GetCurrentTime()));
    StartWorker(record, [&record] { ScreensaverThreadProc(record); });
}

void CMainFrame::StartNewWallpapersCheck(bool forced)
{
    WORKER_THREAD_DATA& record = m_workers.NewWallpapers();
    if (record.IsBusy())
        return;
    record.forced = forced;
    StartWorker(record, [&record] { NewWallpapersThreadProc(record); });
}

void CMainFrame::SetNewWallpapersFound(int previousLatestId, int latestId)
{
    m_workers.NewWallpapers().previous = previousLatestId;
    m_workers.NewWallpapers().value = latestId;
}

void CMainFrame::WaitForWallpaperUpdateWorker()
{
    m_workers.WaitForWallpaperUpdate();
}

void CMainFrame::WaitForAllWorkers()
{
    m_workers.WaitForAll();
}

void CMainFrame::OnWallpaperUpdateStarted()
{
    if (m_pActiveView)
        m_pActiveView->OnWallpaperUpdateStarted();
    emit wallpaperUpdateStarted();
}

void CMainFrame::OnWallpaperUpdateFinished()
{
    if (m_pActiveView)
        m_pActiveView->OnWallpaperUpdateFinished();
    emit wallpaperUpdateFinished();
}

void CMainFrame::OnUpdateDesktopWallpaperCompleted()
{
    // An update that ended just as the user chose Exit may still post this
    // after the exit sequence saved and emptied the manager: nothing is left
    // to schedule or save then.
    if (m_exited)
        return;
    if (GetProfileInt(Setting::Wallpapers::Schedule) != 0)
        m_schedule->StartScheduleTimer();
    // The worker that posted this may still be freeing its record, and a
    // command may even have started the next one: the list is saved only
    // while no worker uses the manager.
    WaitForWallpaperUpdateWorker();
    SaveActiveWallpaperParameters(true);
    emit wallpaperUpdateCompleted();
}

void CMainFrame::OnShowScreensaverMessage()
{
    if (IsScreenSaveActive() && !m_workers.Screensaver().IsBusy())
        StartScreensaverThread();
}
