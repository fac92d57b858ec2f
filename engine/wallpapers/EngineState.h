// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "engine/desktop/DesktopInfo.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/wallpapers/WallpaperManager.h"

// What the program knows of the desktop, its wallpaper and its screensavers:
// the monitor table, the wallpaper manager, whose compositor places the
// wallpaper on that table, and the screensaver manager. The application
// owns one and hands it to the frame, which hands it to its pages and
// dialogs; tests make their own.
//
// User-interface thread only, like the wallpaper manager: the update worker
// works on a snapshot of both (CWallpaperManager::TakeSnapshot). The
// screensaver manager guards its own texts for the screensaver worker.
class CEngineState
{
  public:
    CEngineState();
    CEngineState(const CEngineState&) = delete;
    CEngineState& operator=(const CEngineState&) = delete;

    // The monitor table. It starts out empty (no monitors, origin and size 0)
    // until the start-up first fills it (RebuildMonitors); everything else
    // only reads it.
    const CDesktopInfo& Monitors() const { return m_monitors; }
    // Reads the monitors again into the table (the start-up, a change of
    // the monitors while no update worker runs).
    void RebuildMonitors() { m_monitors.Rebuild(); }
    CWallpaperManager& Wallpapers() { return m_wallpapers; }
    const CWallpaperManager& Wallpapers() const { return m_wallpapers; }
    CScreensaverManager& Screensavers() { return m_screensavers; }
    const CScreensaverManager& Screensavers() const { return m_screensavers; }

  private:
    CDesktopInfo m_monitors;
    CWallpaperManager m_wallpapers;
    CScreensaverManager m_screensavers;
};
