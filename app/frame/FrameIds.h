// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// The frame's timers (IDT_*) are the wallpaper schedule's.
#include "app/schedule/ScheduleTimers.h"

// Numbers the main program's windows share that no resource defines: the
// messages between the frame, its view and its workers (kept under their
// window-message names, though here they are direct or queued calls), the
// frame's timers and the commands the frame makes itself. The ids of the
// resources and of the commands their menus hold are named in the generated
// "OrvelaResourceIds.h".

// Messages of the main window: one number each above kWmUser, the first that
// no system message takes, so that no two are taken for one another.
inline constexpr int kWmUser = 0x0400;
inline constexpr int UWM_REFRESH_PAGE = kWmUser + 101;
inline constexpr int UWM_GET_RANDOM = kWmUser + 102;
inline constexpr int UWM_RELABEL_TABS = kWmUser + 103;
inline constexpr int UWM_WALLPAPER_UPDATE_STARTED = kWmUser + 104;
inline constexpr int UWM_WALLPAPER_UPDATE_FINISHED = kWmUser + 105;
inline constexpr int UWM_DESTROY_PAGE = kWmUser + 106;
inline constexpr int UWM_GET_CURRENT_TAB = kWmUser + 107;

// The help commands the frame answers, though no menu holds them.
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_DEFAULT_HELP = 57671;

// The theme-list items of the two submenus: item i of the names has id first + i.
inline constexpr int ID_WALLPAPER_THEME_LIST_FIRST = 36001;
inline constexpr int ID_WALLPAPER_THEME_LIST_LAST = 36500;
inline constexpr int ID_SCREENSAVER_THEME_LIST_FIRST = 36501;
inline constexpr int ID_SCREENSAVER_THEME_LIST_LAST = 37000;
inline constexpr int kMaxThemeListMenuItems = 500;

// Language numbers of the frame.
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kLanguageFrench = 2;
