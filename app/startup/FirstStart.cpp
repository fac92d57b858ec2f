// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/startup/FirstStart.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "engine/settings/ProductFolders.h"
#include "engine/themelists/ThemeListNames.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/Locations.h"
#include "platform/system/DesktopWallpaperSetter.h"

namespace {

// True only when the folder exists and EnumerateImageFiles finds something in it, so an empty
// folder counts the same as a missing one and DefaultWallpaperFolder moves on to its next choice.
bool HoldsImages(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QStringList files;
    EnumerateImageFiles(files, folder);
    return !files.isEmpty();
}

} // namespace

bool IsFreshInstallation()
{
    const QString data = GetDataFolder();
    // Ask this before anything creates the data folder, since from then on the answer is false. An
    // unknown (empty) folder name also counts as not fresh.
    return !data.isEmpty() && !QFileInfo::exists(data);
}

QString DefaultWallpaperFolder()
{
    const QString pictures = Locations::PicturesFolder();
    if (HoldsImages(pictures))
        return pictures;
    const QString samples = JoinPath({GetInstallDir(), QStringLiteral("Images"), QStringLiteral("Wallpapers")});
    if (HoldsImages(samples))
        return samples;
    return QString();
}

bool SeedDefaultWallpaperList()
{
    CWallpaperThemeList list;
    list.Load(kDefaultThemeListName);
    // One stored path is enough to keep the list, whether or not it still leads to images. False
    // therefore covers three cases: a list already filled, no folder with images, and a failed
    // save.
    if (!list.paths.isEmpty())
        return false;
    const QString folder = DefaultWallpaperFolder();
    if (folder.isEmpty())
        return false;
    list.AddPath(CWallpaperPath(WallpaperPathTypeFolder, folder));
    return list.SavePaths(kDefaultThemeListName);
}

bool ShowStoredWallpaper()
{
    const QString bmp = GetDesktopWallpaperBmpPath();
    // Without the bitmap nothing is composed here; the setter is not called and the caller gets
    // false.
    if (!IsDesktopWallpaperManaged() || !QFileInfo::exists(bmp))
        return false;
    return bool(CurrentWallpaperSetter()->ShowWallpaper(bmp));
}
