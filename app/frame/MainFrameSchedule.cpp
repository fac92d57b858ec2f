// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The frame as the wallpaper schedule's host: what the schedule may ask of
// it, and the re-composition after a change of the monitors.
#include "app/frame/MainFrame.h"

#include "OrvelaResourceIds.h"
#include "app/frame/MainView.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

bool CMainFrame::HasPendingWallpaper() const
{
    return !m_state.Wallpapers().GetPendingWallpaperPath().isEmpty();
}

void CMainFrame::StartDailyNewWallpapersCheck()
{
    StartNewWallpapersCheck(false);
}

void CMainFrame::ShowWallpaperInterfaceActive()
{
    AppMessageBox(this, LoadResString(IDS_WALLPAPER_INTERFACE_ACTIVE), MsgIcon::Information);
}

void CMainFrame::OnSettingChange(bool wallpaperChanged)
{
    if (m_state.Monitors().HasChanged() && GetProfileInt(Setting::Wallpapers::UpdateResolutionChanged) != 0) {
        CWaitCursor cursor;
        WaitForWallpaperUpdateWorker();
        m_state.RebuildMonitors();
        m_schedule->ReapplyAfterMonitorChange();
    }
    if (wallpaperChanged && !IsDesktopWallpaperManaged() && m_pActiveView && m_pActiveView->GetCurrentTab() == 0)
        OnRefreshPage();
}
