// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

// The desktop's own screensavers: on Linux nothing installs *.scr programs,
// the screensavers a user has are the system's collection (Debian's
// xscreensaver-data, -data-extra and -gl). Each is a program in
// Locations::SystemScreensaversFolder() described by NAME.xml in
// Locations::SystemScreensaversConfigFolder(), whose root element
// <screensaver name="NAME" _label="Display name"> gives its name. Such a
// program knows none of the Windows screensaver switches: it draws into the
// window named by --window-id until it is ended.
//
// A collection screensaver is known everywhere (SCRNSAVE.EXE, theme lists)
// by its program's full path, which no *.scr file can share.
//
// Reads the folders at each call; any thread.
struct SystemScreensaver
{
    QString program;     // full path of the program
    QString displayName; // the description's label
};

// Every program of the collection that has a description and can be run,
// in the order of the descriptions' file names. Missing folders give none;
// a description that cannot be read, or whose program is missing, is left
// out.
QList<SystemScreensaver> ListSystemScreensavers();

// The display name when `path` is a program of the collection, else nothing.
std::optional<QString> SystemScreensaverName(const QString& path);

inline bool IsSystemScreensaver(const QString& path)
{
    return SystemScreensaverName(path).has_value();
}

// The arguments that have a program of the collection draw into a window.
QStringList SystemScreensaverWindowArguments(quint64 windowId);
