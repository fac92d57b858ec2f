// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/WorkerThreads.h"

#include "OrvelaResourceIds.h"
#include "engine/common/RandomSource.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/resources/Resources.h"
#include "platform/system/ScreensaverControl.h"
#include "platform/ui/MessageBox.h"

namespace {

// The record is free again: the frame may start the next worker of this kind.
void FreeRecord(CMainFrame::WORKER_THREAD_DATA& record)
{
    record.mainWindow = nullptr;
    record.value = 0;
    record.thread = nullptr;
    UiThreadChannel::Instance().Wake();
}

} // namespace

int WallpaperUpdateThreadProc(CMainFrame::WORKER_THREAD_DATA& record, WallpaperUpdateKind kind,
                              CWallpaperManager& snapshot, CWallpaperManager& manager)
{
    CMainFrame* frame = record.mainWindow;
    UiThreadChannel& channel = UiThreadChannel::Instance();
    if (!frame->IsExitRequested())
        channel.SendToUiThread([frame] { frame->OnWallpaperUpdateStarted(); });

    const bool skip = GetProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning) != 0 &&
                      (IsScreensaverRunning() || frame->State().Screensavers().IsStartUnderWay());
    if (!skip) {
        bool changed = true;
        switch (kind) {
        case WallpaperUpdateKind::Reapply:
            RenderCurrentWallpaper(snapshot);
            break;
        case WallpaperUpdateKind::Next:
            changed = snapshot.NextWallpaper();
            break;
        case WallpaperUpdateKind::Previous:
            changed = snapshot.PreviousWallpaper();
            break;
        }
        // The manager takes the result on its own thread, before the frame
        // hears of the end (the Desktop page then shows the new canvas), and
        // also while the program closes (its list is saved afterwards).
        channel.SendToUiThread([&snapshot, &manager] { manager.ApplyUpdate(std::move(snapshot)); });
        if (!changed && record.userInitiated) {
            // Shown without holding this worker until the user answers: while
            // the box is open the user-interface thread may wait for this
            // worker (a monitor change, a wallpaper dialog), and would wait
            // forever.
            const QString text = LoadResString(IDS_NO_IMAGES_IN_LIST);
            QMetaObject::invokeMethod(
                frame, [text] { AppMessageBox(nullptr, text, MsgIcon::Error); }, Qt::QueuedConnection);
        }
        SetWallpaperLastUpdateTime(GetCurrentTime());
    }
    if (!frame->IsExitRequested()) {
        channel.SendToUiThread([frame] { frame->OnWallpaperUpdateFinished(); });
        QMetaObject::invokeMethod(
            frame, [frame] { frame->OnUpdateDesktopWallpaperCompleted(); }, Qt::QueuedConnection);
    }
    FreeRecord(record);
    return 0;
}

int ScreensaverThreadProc(CMainFrame::WORKER_THREAD_DATA& record)
{
    // The starter's pick comes from this thread's own generator.
    CRandomGenerator random(static_cast<std::uint32_t>(record.value.load()));
    ScreensaverStarterServices services;
    services.random = &random;
    services.showInformation = [](const QString& text) { AppMessageBox(nullptr, text, MsgIcon::Information); };
    CMainFrame* frame = record.mainWindow;
    frame->State().Screensavers().StartScreensaver(services);
    FreeRecord(record);
    return 0;
}

int NewWallpapersThreadProc(CMainFrame::WORKER_THREAD_DATA& record)
{
    CMainFrame* frame = record.mainWindow;
    if (const auto& check = GetFrameDialogs().newWallpapersCheck)
        check(*frame, record.forced);
    FreeRecord(record);
    return 0;
}
