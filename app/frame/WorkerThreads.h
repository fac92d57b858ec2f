// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/frame/MainFrame.h"

class CWallpaperManager;

// The bodies of the frame's three kinds of worker. Each runs on its own
// worker thread, reaches the frame only through UiThreadChannel (sent
// messages) and queued calls (posted messages), and frees its record as its
// very last action.

// Chooses the next or previous image (or re-composes the current one after a
// monitor change), as the schedule handed it over, composes and sets the
// wallpaper, and stores the update time; tells the frame when it starts and
// ends unless the program is closing. It works on snapshot, the manager's
// copy taken when the worker started, and hands the result to manager on the
// user-interface thread before it ends, so that it never touches manager
// itself.
int WallpaperUpdateThreadProc(CMainFrame::WORKER_THREAD_DATA& record, WallpaperUpdateKind kind,
                              CWallpaperManager& snapshot, CWallpaperManager& manager);

// Runs the screensaver starter, which returns when the screensaver has ended.
int ScreensaverThreadProc(CMainFrame::WORKER_THREAD_DATA& record);

// Runs the new-wallpapers check installed in the frame's dialog hooks.
int NewWallpapersThreadProc(CMainFrame::WORKER_THREAD_DATA& record);
