// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include "app/frame/MainFrame.h"

class CWallpaperManager;

// The bodies of the frame's three kinds of worker. Each runs on its own
// worker thread and reaches the frame one way only: calls posted to the
// user-interface thread (UiThreadChannel::PostToUiThread), which run there
// in the order they were posted, also while that thread waits for the
// worker. The last of them hands the result over and frees the record, so
// the record stays busy until the frame has taken the result. (A worker may
// still ask the user-interface thread for a value it needs, such as a random
// number, by a sent call.)

// Chooses the next or previous image (or re-composes the current one after a
// monitor change), as the schedule handed it over, composes and sets the
// wallpaper, and stores the update time. It works on snapshot, the manager's
// copy taken when the worker started, and never touches the manager itself:
// CMainFrame::OnWallpaperUpdateResult applies the snapshot on the
// user-interface thread.
int WallpaperUpdateThreadProc(CMainFrame::WORKER_THREAD_DATA& record, WallpaperUpdateKind kind,
                              std::shared_ptr<CWallpaperManager> snapshot);

// Runs the screensaver starter, which returns when the screensaver has ended.
int ScreensaverThreadProc(CMainFrame::WORKER_THREAD_DATA& record);

// Runs the new-wallpapers check installed in the frame's dialog hooks.
int NewWallpapersThreadProc(CMainFrame::WORKER_THREAD_DATA& record);
