// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/WorkerThreads.h"

#include "engine/common/RandomSource.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/system/ScreensaverControl.h"
#include "platform/ui/MessageBox.h"

namespace {

// The worker's last word: the record is freed on the user-interface thread,
// after everything the worker posted before.
void PostEnd(CMainFrame::WORKER_THREAD_DATA& record)
{
    // The lambda holds the record by reference and may run as soon as it is posted, so a worker
    // must not touch its record after calling PostEnd.
    UiThreadChannel::Instance().PostToUiThread([&record] { CFrameWorkers::Free(record); });
}

} // namespace

int WallpaperUpdateThreadProc(CMainFrame::WORKER_THREAD_DATA& record, WallpaperUpdateKind kind,
                              std::shared_ptr<CWallpaperManager> snapshot)
{
    CMainFrame* frame = record.mainWindow;
    UiThreadChannel& channel = UiThreadChannel::Instance();
    // Posted before the skip test below, so a skipped update also reports a start, and its result
    // follows in posting order.
    channel.PostToUiThread([frame] { frame->OnWallpaperUpdateStarted(); });

    CMainFrame::WallpaperUpdateResult result;
    result.userInitiated = record.userInitiated;
    // With the setting at 0 neither screensaver test runs and the update goes ahead. With it at 1,
    // a screensaver that is running or just starting makes skipped true.
    result.skipped = GetProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning) != 0 &&
                     (IsScreensaverRunning() || frame->State().Screensavers().IsStartUnderWay());
    if (!result.skipped) {
        switch (kind) {
        // Re-composing picks no new image, so result.changed keeps its initial value.
        case WallpaperUpdateKind::Reapply:
            RenderCurrentWallpaper(*snapshot);
            break;
        case WallpaperUpdateKind::Next:
            result.changed = snapshot->NextWallpaper();
            break;
        case WallpaperUpdateKind::Previous:
            result.changed = snapshot->PreviousWallpaper();
            break;
        }
        // Stored even when Next or Previous returned false; only a skipped update leaves the old
        // time standing.
        SetWallpaperLastUpdateTime(GetCurrentTime());
        // Moved only after the switch has finished with it. A skipped update hands over no
        // snapshot.
        result.snapshot = std::move(snapshot);
    }
    // The lambda is mutable so that the result it owns can be moved on to the frame.
    channel.PostToUiThread(
        [frame, result = std::move(result)]() mutable { frame->OnWallpaperUpdateResult(std::move(result)); });
    return 0;
}

int ScreensaverThreadProc(CMainFrame::WORKER_THREAD_DATA& record)
{
    // The starter's pick comes from this thread's own generator.
    CRandomGenerator random(static_cast<std::uint32_t>(record.value.load()));
    ScreensaverStarterServices services;
    // The starter borrows this local generator, so services must not outlive this function.
    services.random = &random;
    services.showInformation = [](const QString& text) { AppMessageBox(nullptr, text, MsgIcon::Information); };
    CMainFrame* frame = record.mainWindow;
    frame->State().Screensavers().StartScreensaver(services);
    PostEnd(record);
    return 0;
}

int NewWallpapersThreadProc(CMainFrame::WORKER_THREAD_DATA& record)
{
    CMainFrame* frame = record.mainWindow;
    if (const auto& check = GetFrameDialogs().newWallpapersCheck)
        check(*frame, record.forced);
    // Reached without an installed check too, so the record is freed either way.
    PostEnd(record);
    return 0;
}
