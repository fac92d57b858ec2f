// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

#include "lib/FormatString.h"

// File, folder and string helpers of the class library. Paths use "/"; a
// folder path has no trailing "/" in its normal form, and child paths are
// made with JoinPath (platform/core/Locations.h). No function throws: a
// file-system failure is a false result or a shorter list. The helpers keep no
// state and may run on any thread.

// The decimal text of the value ("%d").
QString IntToString(int value);

// True when the path names an existing folder (or a link to one); a file of
// that name does not count. Empty: false.
bool FolderExists(const QString& path);

// Creates every missing level of the folder path (absolute or relative);
// true when the whole path is a folder at the end. An empty path is false.
// Nothing created before a failure is removed.
bool CreateFolderPath(const QString& path);

// Deletes the folder with everything in it; true when all of it is gone.
// Symbolic links inside are removed as links; nothing outside the tree is
// ever touched. Goes on after a failure.
bool DeleteFolderTree(const QString& path);

// Trailing "/" removed, then DeleteFolderTree.
bool DeleteFolder(const QString& path);

// Copies the source tree into the target (created when missing), replacing
// files of the same name; links are copied as links, never followed. True
// when the target exists and everything was copied.
bool CopyFolderTree(const QString& source, const QString& target);

// Trailing "/" removed from the source, then CopyFolderTree.
bool CopyFolder(const QString& source, const QString& target);

// Moves (renames) a file or folder; never replaces an existing target, an
// empty folder included. While the failure may pass, tries again every 250 ms,
// 22 attempts in all (blocks up to about 5.25 s); a failure that cannot pass
// (target exists, source missing) returns false at once.
bool MoveFileWithRetry(const QString& existingPath, const QString& newPath);

// Names (not paths) of the folder's subfolders (links to folders included),
// sorted without regard to case. A folder that cannot be listed gives none.
void ListSubfolders(const QString& folder, QStringList& names);

// Names of the folder's files whose extension (without dot, compared without
// regard to case) is one of the ";"-separated list, or every file when the
// list is exactly "*". Sorted without regard to case.
void ListFiles(const QString& folder, const QString& extensions, QStringList& names);

// Text after the last "/" (the whole text when there is none).
QString GetFileNameFromPath(const QString& path);

// Text before the last "/" (the whole text when there is none).
QString GetFolderFromPath(const QString& path);

// Text after the last "." when that dot lies after the last "/"; else empty.
QString GetFileExtension(const QString& path);

// The user's application-data folder without trailing "/"; empty when it
// cannot be found.
QString GetAppDataFolder();

// Pieces of the text between separators: n separators give n + 1 pieces
// (untrimmed); an empty text gives none.
void SplitString(const QString& text, QChar separator, QStringList& pieces);
