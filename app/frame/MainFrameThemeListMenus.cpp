// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The theme-list menus of the frame: the submenus that list the wallpaper
// and screensaver theme lists, choosing one of them, and the manage dialog
// reached from each.
#include "app/frame/MainFrame.h"

#include <cerrno>

#include <QMenu>

#include "OrvelaResourceIds.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

void CMainFrame::OnInitMenuPopup(QMenu* popup)
{
    const int first = CommandRouter::FirstCommandId(popup);
    if (first == ID_MANAGE_WALLPAPER_THEME_LISTS)
        FillThemeListSubmenu(popup, true);
    else if (first == ID_MANAGE_SCREENSAVER_THEME_LISTS)
        FillThemeListSubmenu(popup, false);
}

void CMainFrame::FillThemeListSubmenu(QMenu* popup, bool wallpaper)
{
    // The fixed part is the manage item and its separator; the lists follow
    // and are put in anew each time the submenu opens.
    const QList<QAction*> actions = popup->actions();
    for (qsizetype i = 2; i < actions.size(); ++i)
        popup->removeAction(actions[i]);

    QStringList names;
    QString active;
    int firstId;
    int promptId;
    if (wallpaper) {
        GetWallpaperThemeListNames(names);
        active = m_state.Wallpapers().GetActiveThemeListName();
        firstId = ID_WALLPAPER_THEME_LIST_FIRST;
        promptId = IDS_SET_WALLPAPER_THEME;
    } else {
        GetScreensaverThemeListNames(m_state.Screensavers(), names);
        active = m_state.Screensavers().GetActiveThemeListName();
        firstId = ID_SCREENSAVER_THEME_LIST_FIRST;
        promptId = IDS_SET_SCREENSAVER_THEME;
    }
    const QString prompt = LoadResString(promptId);
    // Found anew each time: an active list that is no longer listed checks
    // no item, rather than the one that took its place.
    (wallpaper ? m_nActiveWallpaperListMenuId : m_nActiveScreensaverListMenuId) = -1;
    for (int i = 0; i < names.size() && i < kMaxThemeListMenuItems; ++i) {
        QAction* action = m_router->Action(firstId + i);
        // The name as typed: an '&' in it marks no mnemonic.
        action->setText(MenuTextOf(names[i]));
        action->setStatusTip(FormatString(prompt, names[i]));
        popup->addAction(action);
        if (names[i] == active)
            (wallpaper ? m_nActiveWallpaperListMenuId : m_nActiveScreensaverListMenuId) = firstId + i;
    }
}

void CMainFrame::SaveActiveWallpaperParameters(bool afterUpdate)
{
    errno = 0;
    if (m_state.Wallpapers().SaveParameters()) {
        m_parametersSaveError = 0;
        return;
    }
    const int error = errno != 0 ? errno : EIO;
    const bool repeated = afterUpdate && error == m_parametersSaveError;
    m_parametersSaveError = error;
    if (repeated)
        return;
    // After an update this runs where this thread may be waiting for a
    // worker: the box opens from the event loop instead.
    auto show = [this] {
        ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_SAVED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
    };
    if (afterUpdate)
        QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
    else
        show();
}

void CMainFrame::OnManageWallpaperThemeLists()
{
    m_bWallpaperInterfaceActive = true;
    WaitForWallpaperUpdateWorker();
    const QString name = m_state.Wallpapers().GetActiveThemeListName();
    SaveActiveWallpaperParameters();
    ManageThemeListsResult result;
    if (const auto& hook = GetFrameDialogs().runManageThemeLists)
        result = hook(*this, 1, name);
    if (result.changed) {
        CWaitCursor cursor;
        if (name.compare(result.activeListName, Qt::CaseInsensitive) != 0) {
            m_state.Wallpapers().SetActiveThemeList(result.activeListName, false);
            RenderCurrentWallpaper(m_state.Wallpapers());
        } else if (name != result.activeListName) {
            // The active list was renamed in its letter case only: the same
            // list, under its new spelling.
            m_state.Wallpapers().SetActiveThemeList(result.activeListName, false);
        }
        OnRefreshPage();
    }
    m_bWallpaperInterfaceActive = false;
}

void CMainFrame::OnSelectWallpaperThemeList(int id)
{
    QStringList names;
    GetWallpaperThemeListNames(names);
    const int index = id - ID_WALLPAPER_THEME_LIST_FIRST;
    if (index < 0 || index >= names.size())
        return;
    CWaitCursor cursor;
    WaitForWallpaperUpdateWorker();
    m_state.Wallpapers().SetActiveThemeList(names[index], true);
    OnRefreshPage();
    RenderCurrentWallpaper(m_state.Wallpapers());
}

void CMainFrame::OnManageScreensaverThemeLists()
{
    m_bScreensaverInterfaceActive = true;
    CScreensaverManager& manager = m_state.Screensavers();
    const QString name = manager.GetActiveThemeListName();
    ManageThemeListsResult result;
    if (const auto& hook = GetFrameDialogs().runManageThemeLists)
        result = hook(*this, 2, name);
    if (result.changed) {
        CWaitCursor cursor;
        // Also when only the letter case of the active list's name changed.
        if (name != result.activeListName) {
            manager.SetActiveThemeListName(result.activeListName);
            WriteProfileString(Setting::Screensavers::ActiveThemeList, result.activeListName);
        }
        OnRefreshPage();
    }
    m_bScreensaverInterfaceActive = false;
}

void CMainFrame::OnSelectScreensaverThemeList(int id)
{
    CScreensaverManager& manager = m_state.Screensavers();
    QStringList names;
    GetScreensaverThemeListNames(manager, names);
    const int index = id - ID_SCREENSAVER_THEME_LIST_FIRST;
    if (index < 0 || index >= names.size())
        return;
    CWaitCursor cursor;
    manager.SetActiveThemeListName(names[index]);
    WriteProfileString(Setting::Screensavers::ActiveThemeList, names[index]);
    OnRefreshPage();
}
