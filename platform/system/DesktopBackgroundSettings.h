// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/system/ProcessStarter.h"
#include "platform/system/SystemResult.h"

// The background settings of desktops that paint their own background over
// the root window: the GNOME family (GNOME, Budgie, Unity, Cinnamon, MATE)
// through gsettings, KDE Plasma through its scripting interface on D-Bus,
// Xfce through xfconf-query. Their tools are run without a shell.
class DesktopBackgroundSettings
{
  public:
    enum class Desktop
    {
        None,
        Gnome,
        Cinnamon,
        Mate,
        Kde,
        Xfce
    };

    // The desktop named by XDG_CURRENT_DESKTOP (a colon-separated list; the
    // first name we know wins, without regard to case).
    static Desktop detect(const QString& xdgCurrentDesktop);

    // findProgram finds a tool on PATH (empty when missing); the default asks
    // QStandardPaths.
    DesktopBackgroundSettings(IProcessStarter& starter, std::function<QString(const QString&)> findProgram = {});

    // Points the desktop at the image, shown once over all monitors. The
    // desktop re-reads the file only when its name changes: the caller gives
    // a fresh name for every new image (see WallpaperLinkFolder).
    SystemResult apply(Desktop desktop, const QString& imagePath, const QStringList& monitorNames = {});

  private:
    bool run(const QString& program, const QStringList& arguments);
    SystemResult applyGsettings(const QString& schema, const QString& key, const QString& value, bool darkToo);
    SystemResult applyKde(const QString& imagePath);
    SystemResult applyXfce(const QString& imagePath, const QStringList& monitorNames);

    IProcessStarter& m_starter;
    std::function<QString(const QString&)> m_findProgram;
};
