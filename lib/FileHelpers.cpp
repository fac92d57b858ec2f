// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/FileHelpers.h"

#include <chrono>
#include <thread>

#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"

namespace {

// Strips every "/" at the end, so "/a//" becomes "/a", while "/" and "//" become empty.
// DeleteFolderTree relies on that empty result to recognise the root.
QString WithoutTrailingSlashes(QString path)
{
    while (path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

QString IntToString(int value)
{
    return QString::number(value);
}

bool FolderExists(const QString& path)
{
    // The test is made on the path with a separator appended, which only a
    // folder (or a link to one) passes: a regular file of that name does not.
    return !path.isEmpty() && FileSystem::IsFolder(path);
}

bool CreateFolderPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // An absolute path splits into an empty first piece, which the loop skips, so the leading "/"
    // has to be put here. For "/a//b" the pieces are "", "a", "", "b", and the levels tested are
    // "/a" and "/a/b".
    QString built = path.startsWith('/') ? QStringLiteral("/") : QString();
    QStringList pieces;
    SplitString(path, '/', pieces);
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue; // the leading "/", a doubled or a trailing "/"
        built += piece;
        if (!FolderExists(built) && !FileSystem::MakeFolder(built))
            return false;
        built += '/';
    }
    // A path of slashes alone gives the loop nothing to make, so this test decides the result.
    return FileSystem::IsFolder(path);
}

bool DeleteFolderTree(const QString& path)
{
    if (path.isEmpty() || WithoutTrailingSlashes(path).isEmpty())
        return false; // never the whole file system
    return FileSystem::RemoveTree(path);
}

bool DeleteFolder(const QString& path)
{
    // "/" is trimmed to an empty path, which DeleteFolderTree refuses.
    return DeleteFolderTree(WithoutTrailingSlashes(path));
}

bool CopyFolderTree(const QString& source, const QString& target)
{
    return FileSystem::CopyTree(source, target);
}

bool CopyFolder(const QString& source, const QString& target)
{
    return CopyFolderTree(WithoutTrailingSlashes(source), target);
}

bool MoveFileWithRetry(const QString& existingPath, const QString& newPath)
{
    constexpr int kAttempts = 22;
    for (int attempt = 1;; ++attempt) {
        // Starts false on each attempt, so that an earlier passing failure cannot cause another
        // try.
        bool transient = false;
        if (FileSystem::MoveNoReplace(existingPath, newPath, &transient))
            return true;
        // Tested before the pause, so the last attempt returns without waiting: 22 attempts have
        // 21 pauses, 21 * 250 ms = 5250 ms.
        if (!transient || attempt == kAttempts)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

void ListSubfolders(const QString& folder, QStringList& names)
{
    names.clear();
    for (const FileSystem::Entry& entry : FileSystem::ListFolder(folder)) {
        if (entry.kind == FileSystem::EntryKind::Folder)
            names.append(entry.name);
    }
}

void ListFiles(const QString& folder, const QString& extensions, QStringList& names)
{
    QStringList wanted;
    // Pieces are compared untrimmed: "bmp; jpg" looks for " jpg" with its blank. An empty piece,
    // as in "bmp;", matches names without an extension.
    SplitString(extensions, ';', wanted);
    names.clear();
    const bool all = extensions == QLatin1String("*");
    for (const FileSystem::Entry& entry : FileSystem::ListFolder(folder)) {
        // Pipes, devices and dangling links are left out: reading one would
        // block or fail.
        if (entry.kind != FileSystem::EntryKind::File)
            continue;
        if (all) {
            names.append(entry.name);
            continue;
        }
        const QString extension = GetFileExtension(entry.name);
        for (const QString& piece : wanted) {
            if (extension.compare(piece, Qt::CaseInsensitive) == 0) {
                names.append(entry.name);
                // Stops at the first match, so that "jpg;JPG" lists a file once.
                break;
            }
        }
    }
}

QString GetFileNameFromPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString GetFolderFromPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A path directly under the root, such as "/a", gives an empty text, not "/".
    return slash < 0 ? path : path.left(slash);
}

QString GetFileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0)
        return {};
    const qsizetype slash = path.lastIndexOf('/');
    // In "/a.b/c" the dot belongs to the folder, so the result is empty; ".profile" gives
    // "profile".
    return (slash < 0 || dot > slash) ? path.mid(dot + 1) : QString();
}

QString GetAppDataFolder()
{
    return WithoutTrailingSlashes(Locations::UserAppDataFolder());
}

void SplitString(const QString& text, QChar separator, QStringList& pieces)
{
    pieces.clear();
    // Without this return, split would give one empty piece for an empty text.
    if (text.isEmpty())
        return;
    pieces = text.split(separator, Qt::KeepEmptyParts);
}
