// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "engine/screensavers/ScreensaverPath.h"

// One screensaver theme list in memory: the screensavers that do NOT take
// part when one is picked at random. On disk the list named N is the folder
// <data folder>/Screensaver Theme Lists/N holding DisabledScreensavers.xml;
// every installed screensaver that the file does not name takes part, so a
// list without file lets all of them take part.
//
// A list object belongs to one thread at a time; every use reads the file
// again, so a list saved by the main program is seen by the next reader.
class CScreensaverThemeList
{
  public:
    // An empty list under the given data folder (the screensaver manager's).
    explicit CScreensaverThemeList(const QString& dataFolder);
    virtual ~CScreensaverThemeList() = default;

    // Appends a copy of the entry; false, and nothing changed, when an entry
    // with the same path (without regard to case) is already held.
    bool AddPath(const CScreensaverPath& entry);

    // Appends the entries of the named list's file, each disabled and without
    // display name. Never fails: a missing or damaged file gives what could be
    // read (nothing for a missing file). Always true.
    bool Load(const QString& listName);

    // Writes every entry as the named list's file (created with its folder
    // when missing). False when the folder cannot be made or the file cannot
    // be written; the old file then stays whole.
    bool Save(const QString& listName) const;

    const CScreensaverPathArray& GetEntries() const { return entries; }
    QString GetDataFolder() const { return dataFolder; }

    // <dataFolder>/Screensaver Theme Lists/<listName> and the file inside it.
    static QString ListFolderPath(const QString& dataFolder, const QString& listName);
    static QString ListFilePath(const QString& dataFolder, const QString& listName);

    CScreensaverPathArray entries;
    QString dataFolder;
};

// The file inside each list folder.
inline constexpr char kDisabledScreensaversFileName[] = "DisabledScreensavers.xml";
// The folder holding all screensaver theme lists, inside the data folder.
inline constexpr char kScreensaverThemeListsFolderName[] = "Screensaver Theme Lists";
