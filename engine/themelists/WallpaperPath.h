// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// What a wallpaper theme-list entry names (stored as "Folder" / "File").
enum WallpaperPathType : int
{
    WallpaperPathTypeFolder = 1,
    WallpaperPathTypeFile = 2,
};

// One image source of a wallpaper theme list: a folder (all images below it)
// or a single image file, with the path as the user chose it.
class CWallpaperPath
{
  public:
    CWallpaperPath() = default;
    CWallpaperPath(int pathType, const QString& path) : type(pathType), diskPath(path) {}

    int GetType() const { return type; }
    QString GetDiskPath() const { return diskPath; }

    int type = 0; // WallpaperPathType; 0 while unknown
    QString diskPath;
};
