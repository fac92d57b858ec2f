// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include "platform/system/DesktopBackgroundSettings.h"
#include "platform/system/DesktopWallpaperSetter.h"

class IMonitorSource;

// The real wallpaper setter. It always sets the X root window's background
// when there is a display (window managers without a desktop show it); on
// desktops that paint their own background (XDG_CURRENT_DESKTOP) it also
// points their settings at a fresh name of the file. Succeeds when either
// way showed the image.
class SystemWallpaperSetter : public IDesktopWallpaperSetter
{
  public:
    // Null arguments take the current process starter and monitor source at
    // the time of each call; an empty desktop name reads XDG_CURRENT_DESKTOP.
    explicit SystemWallpaperSetter(std::shared_ptr<IProcessStarter> starter = nullptr, QString desktopName = {},
                                   QString linkFolder = {});

    SystemResult showWallpaper(const QString& bmpPath) override;
    SystemResult showWallpaperImage(const QString& bmpPath, const QImage& image) override;

  private:
    std::shared_ptr<IProcessStarter> m_starter;
    QString m_desktopName;
    QString m_linkFolder;
};
