// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small file-system layer under the class library's file and folder helpers.
// Nothing here follows a symbolic link unless it says so. Every function may
// run on any thread.
namespace FileSystem {

enum class EntryKind
{
    File,   // a regular file, or a link to one
    Folder, // a folder, or a link to one
    Other,  // a device, pipe, socket, or a link whose target is missing
};

struct Entry
{
    QString name;
    EntryKind kind = EntryKind::Other; // what the entry is once links are followed
    bool isLink = false;               // the entry itself is a symbolic link
};

// The entries of a folder ("." and ".." left out), sorted by name without
// regard to case. A folder that cannot be listed gives an empty list.
QList<Entry> ListFolder(const QString& folder);

// True when the path is a folder (links followed).
bool IsFolder(const QString& path);

// Creates one folder level; true when it was made or already is a folder.
bool MakeFolder(const QString& path);

// Deletes a folder tree without ever leaving it: a symbolic link inside the
// tree is removed as a link, never descended into; the walk goes on after a
// failure. maxDepth bounds the nesting it goes into. True when everything,
// the folder itself included, is gone. A path that is itself a link removes
// only the link.
bool RemoveTree(const QString& folder, int maxDepth = 256);

// Copies a folder tree: regular files are copied (an existing target file is
// replaced, never written through), links are copied as links, nothing else
// is followed. The target folder is created when missing. The walk goes on
// after a failure; the result is false when anything failed.
bool CopyTree(const QString& source, const QString& target, int maxDepth = 256);

// Renames a file or folder, never replacing an existing target (also an empty
// folder). Sets *transient (when given) when trying again later may succeed.
bool MoveNoReplace(const QString& from, const QString& to, bool* transient = nullptr);

// Writes the whole file: to a temporary file in the same folder, flushed and
// closed, then renamed over the target. Any failed write, flush or close is a
// false result and leaves the old file as it was. The folder must exist.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes);

// Reads a whole regular file; false when it cannot be opened or read, or is
// a folder. maxBytes bounds what is read (a larger file is a failure).
bool ReadWholeFile(const QString& path, QByteArray& bytes, qint64 maxBytes = qint64(1) << 30);

} // namespace FileSystem
