// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

// Where the product finds its places, and who it is. Nothing here keeps
// state; every answer is worked out at each call, on any thread.

// The product's version, "1.00" (beta 7, shown and passed on literally).
QString GetAppVersion();
// The version as the user reads it, in the About box and from --version:
// "1.00 beta 7".
QString GetAppVersionText();
// The release date, "2015/11/10".
QString GetAppReleaseDate();

// The installation folder (InstallDir of the machine key
// Software\Kestrune\Orvela, or the running program's own folder when the
// stored one lacks the program: Locations::InstallFolder's rule) without
// trailing "/"; empty when neither gives one.
QString GetInstallDir();

// The user's data folder: <application data>/Kestrune/Orvela. Never created
// here; empty when the application-data folder cannot be found.
QString GetDataFolder();

// <data folder>/Desktop Wallpaper.bmp, the composed wallpaper.
QString GetDesktopWallpaperBmpPath();

// The image files the wallpaper engine reads, as a ";" list of extensions.
inline const QString kImageFileExtensions = QStringLiteral("bmp;jpg;jpeg;gif;png");

// Appends the full path of every image file below the folder: the folder's
// own files first, then each subfolder in turn, names sorted without regard
// to case. A folder reached twice through links is walked once, so a link
// loop ends; a folder that cannot be listed adds nothing.
void EnumerateImageFiles(QStringList& files, const QString& folder);

// The text followed by one path separator, always.
QString AppendBackslash(const QString& text);

// The help page of a context: "<install>/Help/<language>/<context>.html",
// the language word as stored ("english", "french"); context 0 (the main
// window's) is the start page, "index.html".
QString GetHelpFilePath(int context = 0);

// Opens the help page of a context number (a window's template id; 0: the
// start page) with the desktop's help viewer. False when it could not be
// opened (the page is missing, or no viewer started); the caller says so.
bool ShowHelp(int context);
