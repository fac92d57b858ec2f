// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// What the main program does at the first start of a user and at each start,
// where the installer and the log-on of another system would have done it.

// No start of the program has made the user's data folder yet: this is the
// first start of a new installation for this user.
bool IsFreshInstallation();

// The images a new installation's default wallpaper list starts with: the
// user's pictures folder when it holds images, else the sample wallpapers of
// the installation (<install>/Images/Wallpapers); empty when neither has any.
QString DefaultWallpaperFolder();

// Gives the default wallpaper list of a new installation its first folder
// (DefaultWallpaperFolder), so that the first scheduled change shows the
// user's pictures and never an empty desktop. A list that already names
// images is left as it is. True when the list was written.
bool SeedDefaultWallpaperList();

// The composed wallpaper lives on in "Desktop Wallpaper.bmp", but what the
// desktop showed died with the last session's X server: when the program
// manages the wallpaper, show that bitmap again now. True when it was shown.
bool ShowStoredWallpaper();
