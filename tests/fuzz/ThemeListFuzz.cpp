// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A wallpaper theme list whose three files hold the input: loaded, edited
// and saved.
#include <QDir>

#include "engine/themelists/WallpaperThemeList.h"
#include "tests/fuzz/FuzzSupport.h"

// Puts the same input bytes into all three files of a list named Fuzz, loads it, adds, moves and
// removes a path, then saves the list over those files. Each call truncates the files first, so
// what one run saved does not feed the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = [] {
        FuzzFolder::Get();
        const QString f = GetWallpaperThemeListFolder(QStringLiteral("Fuzz"));
        QDir().mkpath(f);
        return f;
    }();
    for (const char* name : {"Wallpapers.xml", "Effects.xml", "Parameters.xml"}) {
        QFile file(folder + u'/' + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CWallpaperThemeList list;
    list.Load(QStringLiteral("Fuzz"));
    list.AddPath(CWallpaperPath(WallpaperPathTypeFile, QStringLiteral("/pics/a.jpg")));
    list.MovePath(0, 1);
    // The loaded input affects what the list holds, and constFirst() needs at least one element.
    if (!list.paths.isEmpty())
        list.RemovePath(list.paths.constFirst().diskPath);
    list.SavePaths(QStringLiteral("Fuzz"));
    list.SaveEffects(QStringLiteral("Fuzz"));
    list.SaveParameters(QStringLiteral("Fuzz"));
    return 0;
}
