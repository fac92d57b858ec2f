// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/farlo/UserSettingsEraser.h"

#include <optional>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "engine/settings/Settings.h"
#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// True when the path names something inside the folder.
bool IsInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + u'/');
}

void DeleteKeyWhenEmpty(RegistryStore& hive, const QString& key)
{
    if (hive.KeyExists(key) && hive.EnumSubkeys(key).isEmpty() && hive.EnumValues(key).isEmpty())
        hive.DeleteKey(key);
}

} // namespace

void EraseUserSettings(const QStringList& erasedFolders)
{
    RegistryStore user(RegistryHive::CurrentUser);
    // Asked before anything goes: the own screensaver is told by the files
    // of the installation, which are still there while Farlo runs.
    const bool ownScreensaver = GetScreensaverMode() == ScreensaverModeOwn;
    const QString install = Locations::InstallFolder();

    user.DeleteKey(kSettingsKey);
    const QStringList above = kSettingsKey.split(u'\\');
    for (qsizetype n = above.size() - 1; n > 0; --n)
        DeleteKeyWhenEmpty(user, above.mid(0, n).join(u'\\'));

    if (const std::optional<QString> screensaver = user.ReadString(kDesktopKey, QStringLiteral("SCRNSAVE.EXE"))) {
        if (ownScreensaver || IsInside(*screensaver, install))
            user.DeleteValue(kDesktopKey, QStringLiteral("SCRNSAVE.EXE"));
    }
    bool wallpaperLeft = false;
    for (const char* name : {"Wallpaper", "ConvertedWallpaper", "PrevWallpaper"}) {
        const std::optional<QString> value = user.ReadString(kDesktopKey, QString::fromLatin1(name));
        if (!value)
            continue;
        bool erased = false;
        for (const QString& folder : erasedFolders) {
            if (IsInside(*value, folder)) {
                erased = user.DeleteValue(kDesktopKey, QString::fromLatin1(name));
                break;
            }
        }
        wallpaperLeft = wallpaperLeft || !erased;
    }
    // How the wallpaper is placed: only the product writes these values
    // here, always with these texts, beside the wallpaper's path. With no
    // wallpaper recorded any more they describe nothing and go (else they
    // would keep the hive, and the product's folder, for ever); values of
    // another text are someone else's and stay.
    if (!wallpaperLeft) {
        for (const auto& [name, written] :
             {std::pair{"WallpaperStyle", "0"}, std::pair{"TileWallpaper", "1"}, std::pair{"PrevTileWallpaper", "1"}}) {
            if (user.ReadString(kDesktopKey, QString::fromLatin1(name)) == QString::fromLatin1(written))
                user.DeleteValue(kDesktopKey, QString::fromLatin1(name));
        }
    }
    DeleteKeyWhenEmpty(user, kDesktopKey);
    DeleteKeyWhenEmpty(user, QStringLiteral("Control Panel"));

    if (user.DeleteFileWhenEmpty()) {
        // The product's own configuration folder (Kestrune), when nothing else is in it.
        const QFileInfo hive(user.FilePath());
        if (hive.dir().dirName() == QStringLiteral("Kestrune") && !QFileInfo(hive.path()).isSymLink())
            QDir().rmdir(hive.path());
    }
}
