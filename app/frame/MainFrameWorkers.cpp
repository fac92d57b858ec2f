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
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"

void CMainFrame::StartWorker(WORKER_THREAD_DATA& record, std::function<void()> body)
{
    // After the exit sequence no worker starts (a delayed screensaver start
    // may still come due).
    if (m_exited)
        return;
    m_workers.Start(record, this, std::move(body));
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
    StartWorker(record, [&record, kind, snapshot = std::move(snapshot)]() mutable {
        WallpaperUpdateThreadProc(record, kind, std::move(snapshot));
    });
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
    if (m_exitRequested)
        return;
    if (m_pActiveView)
        m_pActiveView->OnWallpaperUpdateStarted();
    emit wallpaperUpdateStarted();
}

void CMainFrame::OnWallpaperUpdateResult(WallpaperUpdateResult result)
{
    // The manager takes the result first (the Desktop page then shows the
    // new canvas), also while the program exits: the exit saves it. The list
    // is saved at once with the image the bitmap now shows, before the next
    // change can start, so that the two never part (the record of the change
    // goes with that save).
    if (result.snapshot) {
        m_state.Wallpapers().ApplyUpdate(std::move(*result.snapshot));
        result.snapshot.reset();
        if (!m_exited)
            SaveActiveWallpaperParameters(true);
    }
    if (!m_exitRequested) {
        if (m_pActiveView)
            m_pActiveView->OnWallpaperUpdateFinished();
        emit wallpaperUpdateFinished();
    }
    CFrameWorkers::Free(m_workers.WallpaperUpdate());
    if (m_exitRequested)
        return;
    // The rest comes from the event loop, not here: this may run while this
    // thread waits for a worker, which a box or a command must not hold.
    if (!result.skipped && !result.changed && result.userInitiated) {
        const QString text = LoadResString(IDS_NO_IMAGES_IN_LIST);
        QMetaObject::invokeMethod(
            this, [text] { AppMessageBox(nullptr, text, MsgIcon::Error); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The user may have chosen Exit meanwhile: nothing is left to
            // schedule then.
            if (m_exitRequested || m_exited)
                return;
            if (GetProfileInt(Setting::Wallpapers::Schedule) != 0)
                m_schedule->StartScheduleTimer();
            emit wallpaperUpdateCompleted();
        },
        Qt::QueuedConnection);
}

void CMainFrame::OnShowScreensaverMessage()
{
    if (IsScreenSaveActive() && !m_workers.Screensaver().IsBusy())
        StartScreensaverThread();
}
