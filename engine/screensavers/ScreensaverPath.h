// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QString>

// One screensaver: the file to run, the name the user sees, and whether it
// takes part when a screensaver is picked at random from a theme list.
class CScreensaverPath
{
  public:
    CScreensaverPath() = default;
    CScreensaverPath(const QString& diskPath, const QString& name, bool isActive)
        : path(diskPath), displayName(name), active(isActive)
    {
    }

    QString GetPath() const { return path; }
    QString GetDisplayName() const { return displayName; }

    QString path;        // full path of the .scr file
    QString displayName; // empty for entries read from a theme-list file
    bool active = true;  // false: disabled in the theme list
};

using CScreensaverPathArray = QList<CScreensaverPath>;
