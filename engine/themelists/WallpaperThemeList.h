// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "engine/effects/WallpaperEffect.h"
#include "engine/themelists/WallpaperPath.h"

// The order in which a list shows its images (stored in Parameters.xml).
enum WallpaperCycle : int
{
    WallpaperCycleRandom = 0,
    WallpaperCycleAscending = 1,
    WallpaperCycleDescending = 2,
};

// One wallpaper theme list in memory: its image sources in the user's order,
// its effects in the order they are applied, the image it showed last and
// its cycle order. The list does not know its name: every load and save is
// given it, and the list lives in <data folder>/Wallpaper Theme Lists/<name>
// as Wallpapers.xml, Effects.xml and Parameters.xml.
//
// Loaders add to what the list holds and leave fields whose elements are
// missing unchanged; a missing or unreadable file loads nothing. Savers
// create the list folder when needed and report a failure as false.
class CWallpaperThemeList
{
  public:
    // Appends a copy unless an entry with exactly the same path exists; false
    // then. Paths compare exactly: on Linux "RED.PNG" and "red.png" are two
    // files. Constant time per call (a set of the paths), so loading or
    // adding n entries is linear.
    bool AddPath(const CWallpaperPath& path);
    // Removes the entry with exactly that path.
    bool RemovePath(const QString& diskPath);
    // Swaps the entry with its neighbour above (-1) or below (+1).
    bool MovePath(int index, int direction);

    // Replaces this list with the three files of a list. Every file is read
    // even when an earlier one fails; false when any failed (a file that
    // could not be read leaves its part empty).
    bool Load(const QString& listName);

    bool LoadPaths(const QString& listName);
    bool SavePaths(const QString& listName) const;
    bool LoadEffects(const QString& listName);
    bool SaveEffects(const QString& listName) const;
    bool LoadParameters(const QString& listName);
    bool SaveParameters(const QString& listName) const;

    QString GetLastWallpaperImagePath() const { return lastWallpaperImagePath; }

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): a theme list is a record of its three files, edited
    // field by field; only the path index is its own
    QList<CWallpaperPath> paths;
    QList<CWallpaperEffect> effects;
    QString lastWallpaperImagePath;
    int lastWallpaperImagePathIndex = 0;
    int wallpaperCycle = WallpaperCycleRandom; // WallpaperCycle
                                               // NOLINTEND(misc-non-private-member-variables-in-classes)

  private:
    // The set of the paths' disk paths. Callers may change `paths` directly:
    // the set is rebuilt whenever its size no longer matches the list's.
    const QSet<QString>& PathIndex();
    QSet<QString> m_pathIndex;
};

// Above this size a list file is taken for damaged and not read (a real list
// of 50,000 images is about 10 MB).
inline constexpr qint64 ThemeListFileMaxBytes = qint64(64) << 20;

// <data folder>/Wallpaper Theme Lists.
QString GetWallpaperThemeListsFolder();
// The folder of one list (an existing folder of that name in any case, else
// the folder a save would create); empty for a name that cannot be a list.
QString GetWallpaperThemeListFolder(const QString& listName);

// The names of all wallpaper theme lists, the default list's last when it
// has no folder of its own.
void GetWallpaperThemeListNames(QStringList& names);
// Creates an empty list; false for a name that cannot be a list or that
// another list carries in any case.
bool CreateWallpaperThemeList(const QString& listName);
// Deletes a list with its files; false for the default list and on failure.
bool DeleteWallpaperThemeList(const QString& listName);
// Gives a list another name; false for the default list, a name that cannot
// be a list or is taken in any case, and on failure. Never replaces a folder.
bool RenameWallpaperThemeList(const QString& oldName, const QString& newName);
