// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "engine/desktop/DesktopInfo.h"
#include "engine/wallpapers/WallpaperManager.h"

// What the program knows of the desktop and its wallpaper: the monitor table
// and the wallpaper manager, whose compositor places the wallpaper on that
// table. The application owns one and hands it to the frame, which hands it
// to its pages and dialogs; tests make their own.
//
// User-interface thread only, like the manager: the update worker works on a
// snapshot of both (CWallpaperManager::TakeSnapshot).
class CEngineState
{
  public:
    CEngineState();
    CEngineState(const CEngineState&) = delete;
    CEngineState& operator=(const CEngineState&) = delete;

    // The monitor table. It starts out empty (no monitors, origin and size 0)
    // until the start-up first fills it (Rebuild).
    CDesktopInfo& Monitors() { return m_monitors; }
    const CDesktopInfo& Monitors() const { return m_monitors; }
    CWallpaperManager& Wallpapers() { return m_wallpapers; }
    const CWallpaperManager& Wallpapers() const { return m_wallpapers; }

  private:
    CDesktopInfo m_monitors;
    CWallpaperManager m_wallpapers;
};
