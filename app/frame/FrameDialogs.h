// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QString>

class CMainFrame;

// What the theme-list management dialog reports when it closes.
struct ManageThemeListsResult
{
    bool changed = false;   // lists were created, deleted or renamed
    QString activeListName; // the dialog's active list name afterwards
};

// The dialogs and windows that the frame's start-up and commands open. Each
// is provided by the part of the program that owns the dialog and installed
// with SetFrameDialogs before the frame is made; a hook left empty makes its
// command do nothing. All hooks run on the user-interface thread, except
// newWallpapersCheck, which is the body of the new-wallpapers worker.
struct FrameDialogs
{
    // The first-run wizard, modal (start-up with "/newinstallation").
    std::function<void(CMainFrame&)> runFirstRunWizard;
    // Tools > Settings, modal.
    std::function<void(CMainFrame&)> runSettings;
    // Tools > Backup / Restore data, modal.
    std::function<void(CMainFrame&)> runBackupRestore;
    // Help > About, modal.
    std::function<void(CMainFrame&)> runAbout;
    // The theme-list management dialog, modal, in mode 1 (wallpaper) or 2
    // (screensaver), started with the active list's name.
    std::function<ManageThemeListsResult(CMainFrame&, int mode, const QString& activeListName)> runManageThemeLists;
    // Shows or closes the modeless new-wallpapers window.
    std::function<void(CMainFrame&, bool show)> showNewWallpapersDialog;
    // The new-wallpapers check on its worker thread: downloads the check
    // document, compares the newest number and, when the window is to be
    // shown, asks the frame for it (forced: the user asked for it).
    std::function<void(CMainFrame& frame, bool forced)> newWallpapersCheck;
};

// The hooks new frames take. Set at program start.
void SetFrameDialogs(const FrameDialogs& dialogs);
const FrameDialogs& GetFrameDialogs();
