// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once
// Every page and dialog of the main program, made as the program makes them
// over a running main frame, for the tests that look at all of them alike.
#include <functional>
#include <memory>

#include <QWidget>

#include "app/dialogs/program/AboutDialog.h"
#include "app/dialogs/program/BackupRestoreDataDialog.h"
#include "app/dialogs/screensaver/ScreensaverSelectionDialog.h"
#include "app/dialogs/settings/SettingsDialog.h"
#include "app/dialogs/themelists/ManageThemeListsDialog.h"
#include "app/dialogs/themelists/ThemeListNameDialog.h"
#include "app/dialogs/wallpaper/CalendarSettingsDialog.h"
#include "app/dialogs/wallpaper/WallpaperEffectsDialog.h"
#include "app/dialogs/wallpaper/WallpaperImagesDialog.h"
#include "app/dialogs/wallpaper/WallpaperInfoDialog.h"
#include "app/dialogs/wallpaper/WallpaperLayoutDialog.h"
#include "app/dialogs/wallpaper/WallpaperScheduleDialog.h"
#include "app/newwallpapers/NewWallpapersDialog.h"
#include "app/pages/PropPageDesktopDialog.h"
#include "app/pages/PropPageScreensaversDialog.h"
#include "app/pages/PropPageWallpapersDialog.h"
#include "app/wizard/NewInstallDialog.h"
#include "app/frame/FrameIds.h"
#include "app/frame/MainFrame.h"
#include "engine/wallpapers/EngineState.h"

namespace pages_test {

// Lets a test loop over windows of unrelated classes through one QWidget interface. The test walks
// kWindows, passes its running main frame to an entry's factory and owns the widget that comes
// back. Nothing is built until a factory is called, and calling it again builds a separate window.
// Factories that need program data take it from the frame's state, while the others ignore the
// frame. Destroy the widget before the frame, since several constructors are handed the frame's
// address.
struct Window
{
    // Points at a string literal, so it needs no freeing and stays valid for the whole run.
    const char* what;
    std::function<std::unique_ptr<QWidget>(CMainFrame&)> make;
};

// T must derive from QWidget, or the return does not compile. Deleting through the base pointer is
// sound because QWidget's destructor is virtual.
template <typename T> std::unique_ptr<QWidget> Made(std::unique_ptr<T> widget)
{
    // release() gives up the old ownership as the new pointer takes over, so the widget is never
    // deleted twice; a null pointer stays null.
    return std::unique_ptr<QWidget>(widget.release());
}

// Being inline, the table is one object shared by every source file that includes this header. The
// lambdas capture nothing, so the same entries work with one frame after another.
inline const Window kWindows[] = {
    {"Desktop page", [](CMainFrame& frame) { return Made(std::make_unique<CPropPageDesktopDialog>(frame.State())); }},
    {"Wallpapers page",
     [](CMainFrame& frame) { return Made(std::make_unique<CPropPageWallpapersDialog>(frame.State())); }},
    {"Screensavers page",
     [](CMainFrame& frame) {
         return Made(std::make_unique<CPropPageScreensaversDialog>(frame.State().Screensavers(), nullptr, &frame));
     }},
    {"About", [](CMainFrame&) { return Made(std::make_unique<CAboutDialog>()); }},
    {"Backup and restore",
     [](CMainFrame& frame) { return Made(std::make_unique<CBackupRestoreDataDialog>(frame.State(), &frame)); }},
    {"Screensaver selection",
     [](CMainFrame& frame) {
         return Made(std::make_unique<CScreensaverSelectionDialog>(frame.State().Screensavers()));
     }},
    {"Settings", [](CMainFrame&) { return Made(std::make_unique<CSettingsDialog>()); }},
    {"Manage wallpaper theme lists",
     [](CMainFrame& frame) {
         auto dialog =
             std::make_unique<CManageThemeListsDialog>(frame.State().Screensavers(), 1, QStringLiteral("Orvela"));
         // The move is required here because dialog is a named variable and a unique_ptr cannot be
         // copied; the other entries pass temporaries.
         return Made(std::move(dialog));
     }},
    {"Theme list name", [](CMainFrame&) { return Made(std::make_unique<CThemeListNameDialog>()); }},
    {"Calendar", [](CMainFrame&) { return Made(std::make_unique<CCalendarSettingsDialog>()); }},
    {"Wallpaper effects",
     [](CMainFrame& frame) { return Made(std::make_unique<CWallpaperEffectsDialog>(frame.State())); }},
    {"Wallpaper images",
     [](CMainFrame& frame) { return Made(std::make_unique<CWallpaperImagesDialog>(frame.State(), nullptr, &frame)); }},
    {"Wallpaper information",
     [](CMainFrame& frame) { return Made(std::make_unique<CWallpaperInfoDialog>(frame.State(), nullptr, &frame)); }},
    {"Wallpaper layout",
     [](CMainFrame& frame) { return Made(std::make_unique<CWallpaperLayoutDialog>(frame.State(), nullptr, &frame)); }},
    {"Wallpaper schedule", [](CMainFrame&) { return Made(std::make_unique<CWallpaperScheduleDialog>()); }},
    {"First-run wizard", [](CMainFrame&) { return Made(std::make_unique<CNewInstallDialog>()); }},
    {"New wallpapers",
     [](CMainFrame& frame) {
         // The language is a fixed argument, not something read from the frame.
         return Made(std::make_unique<CNewWallpapersDialog>(frame.State().Monitors(), kLanguageEnglish, 0));
     }},
};

} // namespace pages_test
