// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QStringList>

// Erases the product's settings of the user: the product's key in the user
// hive (and the keys above it that nothing else uses), and the desktop
// values that name the installation or an erased folder: SCRNSAVE.EXE when
// it is the installation's own screensaver (the desktop then has none, as
// when the user chooses none), and Wallpaper, ConvertedWallpaper and
// PrevWallpaper when they name a file in an erased folder (the desktop then
// records no wallpaper), and then the placement values the product writes
// beside them (WallpaperStyle, TileWallpaper, PrevTileWallpaper) when no
// wallpaper is recorded any more. Other programs' keys and values stay. A hive left
// with nothing goes, and with it the product's configuration folder when
// that is empty then.
void EraseUserSettings(const QStringList& erasedFolders);
