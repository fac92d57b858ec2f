// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The frame's three worker records: starting the wallpaper update, the
// screensaver and the new-wallpapers check on threads of their own, waiting
// for them, and the messages by which their results reach the frame.
#include "app/frame/MainFrame.h"

#include <QThread>

#include "OrvelaResourceIds.h"
#include "app/frame/MainView.h"
#include "app/frame/WorkerThreads.h"
#include "engine/settings/Settings.h"
#include "platform/core/UiThreadChannel.h"

void CMainFrame::StartWorker(WORKER_THREAD_DATA& record, std::function<void()> body)
{
    // After the exit sequence no worker starts (a delayed screensaver start
    // may still come due).
    if (m_exited)
        return;
    record.mainWindow = this;
    QThread* thread = QThread::create(std::move(body));
    // Busy from before the thread runs; only the worker frees the record.
    record.thread = thread;
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CMainFrame::StartWallpaperUpdateThread(bool userInitiated)
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    StartWallpaperUpdate(userInitiated, m_schedule->TakeUpdateKind());
}

void CMainFrame::StartWallpaperUpdate(bool userInitiated, WallpaperUpdateKind kind)
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    m_wallpaperUpdateThread.value = static_cast<int>(static_cast<std::uint32_t>(GetCurrentTime()));
    m_wallpaperUpdateThread.userInitiated = userInitiated;
    StartWorker(m_wallpaperUpdateThread, [this, kind] { WallpaperUpdateThreadProc(m_wallpaperUpdateThread, kind); });
}

void CMainFrame::StartScreensaverThread()
{
    if (m_screensaverThread.IsBusy())
        return;
    m_screensaverThread.value = static_cast<int>(static_cast<std::uint32_t>(GetCurrentTime()));
    StartWorker(m_screensaverThread, [this] { ScreensaverThreadProc(m_screensaverThread); });
}

void CMainFrame::StartNewWallpapersCheck(bool forced)
{
    if (m_newWallpapersThread.IsBusy())
        return;
    m_newWallpapersThread.forced = forced;
    StartWorker(m_newWallpapersThread, [this] { NewWallpapersThreadProc(m_newWallpapersThread); });
}

void CMainFrame::SetNewWallpapersFound(int previousLatestId, int latestId)
{
    m_newWallpapersThread.previous = previousLatestId;
    m_newWallpapersThread.value = latestId;
}

void CMainFrame::WaitForWallpaperUpdateWorker()
{
    UiThreadChannel::Instance().WaitForWorker([this] { return !m_wallpaperUpdateThread.IsBusy(); });
}

void CMainFrame::WaitForAllWorkers()
{
    UiThreadChannel::Instance().WaitForWorker([this] {
        return !m_wallpaperUpdateThread.IsBusy() && !m_screensaverThread.IsBusy() && !m_newWallpapersThread.IsBusy();
    });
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
    if (IsScreenSaveActive() && !m_screensaverThread.IsBusy())
        StartScreensaverThread();
}
