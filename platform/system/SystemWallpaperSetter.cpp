// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/SystemWallpaperSetter.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/system/MonitorSource.h"
#include "platform/system/RootWindowWallpaper.h"
#include "platform/system/WallpaperLinkFolder.h"

SystemWallpaperSetter::SystemWallpaperSetter(std::shared_ptr<IProcessStarter> starter, QString desktopName,
                                             QString linkFolder)
    : m_starter(std::move(starter)), m_desktopName(std::move(desktopName)), m_linkFolder(std::move(linkFolder))
{
}

SystemResult SystemWallpaperSetter::showWallpaper(const QString& bmpPath)
{
    // A file that is not a readable bitmap is never handed on: the desktop
    // would show a blank or keep a broken setting.
    QImageReader reader(bmpPath, "BMP");
    const QImage image = reader.read();
    if (image.isNull())
        return SystemResult::failure(
            QStringLiteral("The wallpaper file %1 cannot be read: %2").arg(bmpPath, reader.errorString()));
    return showWallpaperImage(bmpPath, image);
}

SystemResult SystemWallpaperSetter::showWallpaperImage(const QString& bmpPath, const QImage& image)
{
    if (image.isNull())
        return showWallpaper(bmpPath);
    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    SystemResult root = SystemResult::failure(QStringLiteral("There is no X display."));
    if (haveDisplay)
        root = RootWindowWallpaper::show(image);

    const QString desktopName = m_desktopName.isEmpty() ? qEnvironmentVariable("XDG_CURRENT_DESKTOP") : m_desktopName;
    const auto desktop = DesktopBackgroundSettings::detect(desktopName);
    if (desktop == DesktopBackgroundSettings::Desktop::None)
        return root;

    const WallpaperLinkFolder links(m_linkFolder.isEmpty() ? WallpaperLinkFolder::defaultFolder() : m_linkFolder);
    const QString link = links.makeLink(bmpPath);
    if (link.isEmpty())
        return root.ok ? root
                       : SystemResult::failure(
                             QStringLiteral("No new name for the wallpaper could be made in %1.").arg(links.folder()));
    QStringList monitorNames;
    for (const MonitorDesc& monitor : currentMonitorSource()->monitors())
        monitorNames << monitor.name;
    const std::shared_ptr<IProcessStarter> starter = m_starter ? m_starter : currentProcessStarter();
    DesktopBackgroundSettings settings(*starter);
    const SystemResult own = settings.apply(desktop, link, monitorNames);
    if (own.ok) {
        links.removeOthers(link);
        return own;
    }
    // The desktop still points at the previous name: only the new one goes.
    QFile::remove(link);
    return root.ok ? root : own;
}
