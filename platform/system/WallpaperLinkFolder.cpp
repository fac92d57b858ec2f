// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/WallpaperLinkFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kPrefix = QStringLiteral("wallpaper-");

} // namespace

WallpaperLinkFolder::WallpaperLinkFolder(QString folder) : m_folder(std::move(folder)) {}

QString WallpaperLinkFolder::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Orvela/Wallpaper");
}

QString WallpaperLinkFolder::makeLink(const QString& imagePath) const
{
    const QFileInfo source(imagePath);
    if (!source.isFile() || !QDir().mkpath(m_folder))
        return {};
    const QString suffix = source.suffix().isEmpty() ? QStringLiteral("bmp") : source.suffix().toLower();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    for (int n = 0; n < 1000; ++n) {
        const QString name = QStringLiteral("%1/%2%3-%4.%5").arg(m_folder, kPrefix, stamp).arg(n).arg(suffix);
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        if (QFile::link(source.absoluteFilePath(), name) || QFile::copy(source.absoluteFilePath(), name))
            return name;
        return {};
    }
    return {};
}

void WallpaperLinkFolder::removeOthers(const QString& keep) const
{
    QDir dir(m_folder);
    const QStringList names = dir.entryList({kPrefix + QStringLiteral("*")},
                                            QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString keepName = QFileInfo(keep).fileName();
    for (const QString& name : names) {
        if (name != keepName)
            dir.remove(name); // removes the link, never what it points to
    }
}
