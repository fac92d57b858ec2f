// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Numbers the main program's windows share: the messages between the frame,
// its view and its workers (kept under their window-message names, though
// here they are direct or queued calls), the frame's timers, the command ids
// of its menus and the ids of its resources.

// Messages of the main window (values as the program always numbered them).
inline constexpr int kWmUser = 0x0400;
inline constexpr int UWM_REFRESH_PAGE = kWmUser + 101;
inline constexpr int UWM_GET_RANDOM = kWmUser + 102;
inline constexpr int UWM_RELABEL_TABS = kWmUser + 103;
inline constexpr int UWM_WALLPAPER_UPDATE_STARTED = kWmUser + 104;
inline constexpr int UWM_WALLPAPER_UPDATE_FINISHED = kWmUser + 105;
inline constexpr int UWM_DESTROY_PAGE = kWmUser + 106;
inline constexpr int UWM_GET_CURRENT_TAB = kWmUser + 107;

// The frame's timers.
inline constexpr int IDT_UPDATE_NOW = 1001;
inline constexpr int IDT_UPDATE_INTERVAL = 1002;
inline constexpr int IDT_UPDATE_DAILY = 1003;
inline constexpr int IDT_CHECK_NEW_WALLPAPERS = 1004;

// Resources.
inline constexpr int IDR_MAINFRAME = 102; // main menu, icon, document string
inline constexpr int IDR_TRAY_MENU = 109;
inline constexpr int IDS_OLE_INIT_FAILED = 101;
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_WALLPAPER_LIST_NOT_SAVED = 5036;
inline constexpr int IDS_ERROR_CAPTION = 5052;
inline constexpr int IDS_NO_IMAGES_IN_LIST = 5053;
inline constexpr int IDS_SET_SCREENSAVER_THEME = 5059;
inline constexpr int IDS_SET_WALLPAPER_THEME = 5060;
inline constexpr int IDS_NO_SCREENSAVER_SELECTED = 5067;
inline constexpr int IDS_TRAY_STARTED = 5078;
inline constexpr int IDS_LINK_CONTACT = 5081;
inline constexpr int IDS_LINK_FACEBOOK = 5082;
inline constexpr int IDS_LINK_WALLPAPER_SITE = 5083;
inline constexpr int IDS_LINK_MAKER = 5084;
inline constexpr int IDS_LINK_PRODUCT = 5085;
inline constexpr int IDS_LINK_TWITTER = 5086;
inline constexpr int IDS_WALLPAPER_INTERFACE_ACTIVE = 5096;

// Commands of the menu bar and the tray menu.
inline constexpr int ID_NEXT_WALLPAPER = 32019;
inline constexpr int ID_PREVIOUS_WALLPAPER = 32020;
inline constexpr int ID_APP_ABOUT = 32021;
inline constexpr int ID_CONTACT = 32022;
inline constexpr int ID_HELP_CONTENTS = 32023;
inline constexpr int ID_LANGUAGE_ENGLISH = 32024;
inline constexpr int ID_LANGUAGE_FRENCH = 32025;
inline constexpr int ID_CHECK_NEW_VERSIONS = 32030;
inline constexpr int ID_PRODUCT_HOME_PAGE = 32031;
inline constexpr int ID_MAKER_HOME_PAGE = 32032;
inline constexpr int ID_FACEBOOK_PAGE = 32033;
inline constexpr int ID_TWITTER_PAGE = 32034;
inline constexpr int ID_WALLPAPER_SITE_PAGE = 32035;
inline constexpr int ID_NEW_WALLPAPERS = 32036;
inline constexpr int ID_DISABLE_SCREENSAVER = 32037;
inline constexpr int ID_ENABLE_SCREENSAVER = 32038;
inline constexpr int ID_START_SCREENSAVER = 32039;
inline constexpr int ID_MANAGE_SCREENSAVER_THEME_LISTS = 32048;
inline constexpr int ID_BACKUP_RESTORE = 32052;
inline constexpr int ID_SETTINGS = 32053;
inline constexpr int ID_SHOW_MAIN_WINDOW = 32058;
inline constexpr int ID_MANAGE_WALLPAPER_THEME_LISTS = 32066;
inline constexpr int ID_APP_EXIT = 57665;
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
