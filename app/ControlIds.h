// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Ids of the controls that several of the main program's dialog templates
// share (app/res/*.rc); ids a single template uses stay with its dialog.

// The Help push button of the program's dialogs.
inline constexpr int IDC_HELP_BUTTON = 2026;
// The picture that shows a rendered preview (calendar and information dialogs).
inline constexpr int IDC_PREVIEW_PICTURE = 2079;
// The "Preview" push button that runs a screensaver full screen (screensaver
// selection dialog and Screensavers page).
inline constexpr int IDC_PREVIEW_BUTTON = 2043;
// The monitor picture and the frame inside its screen where a screensaver's
// preview runs (screensaver selection dialog and Screensavers page).
inline constexpr int IDC_MONITOR_PICTURE = 2093;
inline constexpr int IDC_SCREENSAVER_PREVIEW_FRAME = 2092;
// The menu button beside the theme lists (Wallpapers and Screensavers pages).
inline constexpr int IDC_THEME_LIST_MENU = 2032;
