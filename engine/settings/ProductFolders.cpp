// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/settings/ProductFolders.h"

#include <set>
#include <utility>

#include "engine/settings/Settings.h"
#include "lib/FileHelpers.h"
#include "lib/PZRegistryManager.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"
#include "platform/system/HelpViewer.h"

namespace {

// Deep enough for any real picture collection, shallow enough for the stack.
constexpr int kMaxFolderDepth = 128;

using FolderId = FileSystem::FileIdentity;

// On failure id keeps its old value, so callers must test the result before using it.
bool GetFolderId(const QString& folder, FolderId& id)
{
    const std::optional<FolderId> identity = FileSystem::IdentityOf(folder);
    if (!identity)
        return false;
    id = *identity;
    return true;
}

// A name that starts with "." is hidden on Linux: thumbnail caches, the
// trash and the like, never wallpapers.
bool IsHidden(const QString& name)
{
    return name.startsWith(u'.');
}

QString ChildPath(const QString& folder, const QString& name)
{
    // The root folder already ends in the separator: "/" and "a" give "/a", not "//a".
    return folder.endsWith(u'/') ? folder + name : AppendBackslash(folder) + name;
}

void EnumerateInto(QStringList& files, const QString& folder, std::set<FolderId>& visited, int depth)
{
    FolderId id;
    // The start folder has depth 0, so folders down to depth 128 are read and deeper ones are
    // skipped. The insert reports false for a folder already in the set, which ends link loops.
    // The set covers the whole walk, not just the current branch, so a folder with two ways in is
    // listed under the path that reached it first.
    if (depth > kMaxFolderDepth || !GetFolderId(folder, id) || !visited.insert(id).second)
        return;

    QStringList names;
    ListFiles(folder, kImageFileExtensions, names);
    for (const QString& name : std::as_const(names)) {
        // ListFiles gives bare names, so the folder is put in front before the path is stored.
        if (!IsHidden(name))
            files.append(ChildPath(folder, name));
    }

    QStringList subfolders;
    ListSubfolders(folder, subfolders);
    for (const QString& name : std::as_const(subfolders)) {
        if (!IsHidden(name))
            EnumerateInto(files, ChildPath(folder, name), visited, depth + 1);
    }
}

} // namespace

QString GetAppVersion()
{
    return QStringLiteral("1.00");
}

QString GetAppVersionText()
{
    return GetAppVersion() + QStringLiteral(" beta 7");
}

QString GetAppReleaseDate()
{
    return QStringLiteral("2015/11/10");
}

QString GetInstallDir()
{
    CPZRegistryManager registry;
    QString folder;
    // A key that does not open leaves the folder empty, and ResolveInstallFolder then has to find
    // one.
    if (registry.OpenKey(RegistryHive::LocalMachine, kSettingsKey))
        registry.ReadString(QStringLiteral("InstallDir"), folder);
    registry.CloseKey();
    // Trailing separators go, but the root folder stays the root; a stored
    // folder without the program gives way to the running program's own.
    return Locations::ResolveInstallFolder(folder);
}

QString GetDataFolder()
{
    return JoinPath({GetAppDataFolder(), QStringLiteral("Kestrune"), QStringLiteral("Orvela")});
}

QString GetDesktopWallpaperBmpPath()
{
    return JoinPath(GetDataFolder(), QStringLiteral("Desktop Wallpaper.bmp"));
}

void EnumerateImageFiles(QStringList& files, const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Each call starts with a new set, and files is only appended to: calling twice for one folder
    // lists its images twice.
    std::set<FolderId> visited;
    EnumerateInto(files, folder, visited, 0);
}

QString AppendBackslash(const QString& text)
{
    // A separator is added even after an existing one, so "/a/" becomes "/a//"; ChildPath tests
    // for that case first.
    return text + QLatin1Char('/');
}

QString GetHelpFilePath(int context)
{
    // Context 0 gives "index.html", context 12 gives "12.html".
    const QString page = context == 0 ? QStringLiteral("index.html") : QStringLiteral("%1.html").arg(context);
    return JoinPath({GetInstallDir(), QStringLiteral("Help"), GetLanguage(), page});
}

bool ShowHelp(int context)
{
    const std::shared_ptr<IHelpViewer> viewer = CurrentHelpViewer();
    // Without a current viewer the answer is false and no page path is worked out.
    return viewer && viewer->ShowHelp(GetHelpFilePath(context), context);
}
