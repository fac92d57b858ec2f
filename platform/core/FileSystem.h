// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Small file-system layer under the class library's file and folder helpers.
// Nothing here follows a symbolic link unless it says so. Every function may
// run on any thread.
namespace FileSystem {

// File names on Linux are bytes, usually but not always UTF-8 (a folder
// copied from an old disk may be called "caf\xE9"). The program holds names
// as QString and turns them back into bytes to open them, so the two turns
// must be exact inverses, which Qt's own (UTF-8 with U+FFFD for bad bytes)
// is not. The rule, used wherever a name crosses between the file system and
// the program (listing, opening, creating, and everything built on them):
// - DecodeName: every valid UTF-8 sequence becomes its character; every
//   other byte b (0x80..0xFF, not part of a valid sequence) becomes the lone
//   low surrogate U+DC00 + b (U+DC80..U+DCFF), which no valid UTF-8 yields.
// - EncodeName: characters become UTF-8, except that a lone U+DC80..U+DCFF
//   becomes the byte it stands for again. (Other lone surrogates, which no
//   decoded name holds, become U+FFFD.)
// So bytes -> DecodeName -> EncodeName gives the same bytes for every name,
// and a name is shown with a replacement mark where its bad bytes are. Code
// that opens files by a name from here must encode it with EncodeName, not
// with QFile (which would open another name).
QByteArray EncodeName(const QString& name);
QString DecodeName(const QByteArray& bytes);

// Opens an existing file for reading by its name (EncodeName), without
// blocking on a FIFO or a device (the caller checks what it opened); the
// descriptor (close-on-exec) or -1.
int OpenForReading(const QString& path);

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

// What the path names once links are followed, as (device, inode): two paths
// with the same identity are one file or folder. None when it does not exist.
using FileIdentity = std::pair<quint64, quint64>;
std::optional<FileIdentity> IdentityOf(const QString& path);

// Creates one folder level; true when it was made or already is a folder.
bool MakeFolder(const QString& path);

// Deletes a folder tree without ever leaving it: a symbolic link inside the
// tree is removed as a link, never descended into, and a folder on which
// another file system (or a bind mount) is mounted is left with everything
// in it, as "rm --one-file-system" leaves it; the walk goes on after a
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

// Writes the whole file: to a new file in the same folder that gets a name
// only when complete (so an interrupted write leaves nothing behind), flushed
// and closed, then renamed over the target. Any failed write, flush or close
// is a false result and leaves the old file as it was. The folder must exist.
// The file keeps what the user made of it: a symbolic link is followed and
// its target replaced (in the target's folder; the link stays), mode, owner
// and group are kept, and a file with several hard links is rewritten in
// place (its room taken first, so a full disk changes nothing) rather than
// parted from its other names. A read-only file (no write permission; for
// root, no write bit at all) is not written. On failure errno says why
// (ENOSPC for a full disk, EACCES for a read-only file).
bool WriteFileAtomic(const QString& path, const QByteArray& bytes);
// The same for a file written in parts, one after the other.
bool WriteFileAtomic(const QString& path, const QList<QByteArrayView>& parts);

// Reads a whole regular file; false when it cannot be opened or read, or is
// a folder. maxBytes bounds what is read (a larger file is a failure).
bool ReadWholeFile(const QString& path, QByteArray& bytes, qint64 maxBytes = qint64(1) << 30);

} // namespace FileSystem
