// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// Where the product finds its files on this system. Every location has a
// default and can be moved with an environment variable, so tests and
// packagers never touch the user's real folders by accident. A location that
// cannot be worked out is an empty string: callers must treat it as missing
// (JoinPath keeps it empty, so nothing is ever written below "/").
//
// All functions read the environment at each call and may run on any thread.
namespace Locations {

// The user's registry hive: ORVELA_USER_HIVE, else
// $XDG_CONFIG_HOME/Kestrune/HKEY_CURRENT_USER.reg (XDG default ~/.config).
QString UserHivePath();

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
QString UserConfigFolder();

// The machine-wide hive (HKEY_LOCAL_MACHINE): ORVELA_MACHINE_HIVE, else the
// first folder of $XDG_CONFIG_DIRS (default /etc/xdg) + /Kestrune/HKEY_LOCAL_MACHINE.reg.
QString MachineHivePath();

// The user's application-data folder: $XDG_DATA_HOME, else ~/.local/share;
// empty when neither can be found. No trailing "/".
QString UserAppDataFolder();

// The installation folder, by one rule for every program of the product:
// the value InstallDir of the machine key Software\Kestrune\Orvela when that
// folder holds the main program "Orvela"; otherwise the folder of the running
// program when it holds "Orvela" (an installation found by its own place, as
// a user's install into ~/.local is, needs no registration that a later start
// could miss); otherwise InstallDir as stored. Empty when none of these gives
// a folder. No trailing "/".
QString InstallFolder();

// The same rule applied to a stored InstallDir value.
QString ResolveInstallFolder(const QString& registered);

// The folder of the running program's file, links resolved (/proc/self/exe).
QString RunningProgramFolder();

// ORVELA_COMMON_APPDATA, else <install>/CommonAppData.
QString CommonAppDataFolder();

// ORVELA_WINDOWS_DIR, else <install>/Windows (where system screensavers live).
QString WindowsFolder();

// ORVELA_SYSTEM_DIR, else <install>/System.
QString SystemFolder();

// The desktop's own screensaver collection, which Linux installs instead of
// *.scr files: its programs (ORVELA_SYSTEM_SCREENSAVERS_DIR, else Debian's
// /usr/libexec/xscreensaver) and their descriptions, one NAME.xml per program
// NAME (ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR, else
// /usr/share/xscreensaver/config).
QString SystemScreensaversFolder();
QString SystemScreensaversConfigFolder();

// The user's desktop: $XDG_DESKTOP_DIR, else the XDG user-dirs entry, else ~/Desktop.
QString DesktopFolder();

// The user's pictures folder: $XDG_PICTURES_DIR, else the XDG user-dirs
// entry, else ~/Pictures.
QString PicturesFolder();

// The user's home folder ($HOME, else the password database); empty when unknown.
QString HomeFolder();

} // namespace Locations

// Joins a folder and a name with one "/", as text: a name that begins with
// "/" is still placed inside the folder (JoinPath("/a", "/etc") is "/a/etc"),
// and an empty folder gives an empty result, so a missing location never turns
// into a path below "/" or the current folder. An empty name gives the folder.
QString JoinPath(const QString& folder, const QString& name);

// JoinPath over several pieces: JoinPath({a, b, c}).
QString JoinPath(std::initializer_list<QString> pieces);
