// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/WallpaperLinkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kPrefix = QStringLiteral("wallpaper-");

// The time part of every name: yyyyMMdd-HHmmsszzz.
constexpr qsizetype kStampLength = 18;

// A name in the folder that nothing holds yet, or empty.
// wallpaper-<time>-<sequence><tag>.<suffix>. The time alone repeats when
// updates follow within one millisecond, and the first free number after it
// would then hand the desktop the name of two updates ago (removed since, so
// free again) for a new picture: the sequence counts on for the life of the
// process, and the time keeps names of earlier runs apart. The time is the
// update's (stamp): it tells which names one update made.
QString FreshName(const QString& folder, const QString& stamp, const QString& tag, const QString& suffix)
{
    static std::atomic<quint64> sequence{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name =
            QStringLiteral("%1/%2%3-%4%5.%6").arg(folder, kPrefix, stamp).arg(sequence++).arg(tag, suffix);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return {};
}

// The time of an update, which tells its names from those of every other:
// now, or a millisecond after the previous update's where that is later.
QString UpdateStamp()
{
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = last.load();
    qint64 mine = 0;
    do {
        mine = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, mine));
    return QDateTime::fromMSecsSinceEpoch(mine, Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
}

// The update a name in the folder belongs to: its time part; empty for a
// name of another form.
QString UpdateOf(const QString& name)
{
    if (!name.startsWith(kPrefix) || name.size() <= kPrefix.size() + kStampLength ||
        name.at(kPrefix.size() + kStampLength) != u'-')
        return {};
    return name.mid(kPrefix.size(), kStampLength);
}

} // namespace

WallpaperLinkFolder::WallpaperLinkFolder(QString folder) : m_folder(std::move(folder)), m_stamp(UpdateStamp()) {}

QString WallpaperLinkFolder::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Orvela/Wallpaper");
}

QString WallpaperLinkFolder::MakeLink(const QString& imagePath) const
{
    const QFileInfo source(imagePath);
    if (!source.isFile() || !QDir().mkpath(m_folder))
        return {};
    const QString suffix = source.suffix().isEmpty() ? QStringLiteral("bmp") : source.suffix().toLower();
    const QString name = FreshName(m_folder, m_stamp, QString(), suffix);
    if (name.isEmpty())
        return {};
    if (QFile::link(source.absoluteFilePath(), name) || QFile::copy(source.absoluteFilePath(), name))
        return name;
    return {};
}

QString WallpaperLinkFolder::WriteImage(const QImage& image, const QString& tag) const
{
    if (image.isNull() || !QDir().mkpath(m_folder))
        return {};
    const QString name = FreshName(m_folder, m_stamp, QStringLiteral("-") + tag, QStringLiteral("bmp"));
    if (name.isEmpty())
        return {};
    if (image.save(name, "BMP"))
        return name;
    QFile::remove(name);
    return {};
}

QString WallpaperLinkFolder::WriteStableImage(const QImage& image, const QString& tag) const
{
    if (image.isNull() || tag.isEmpty() || tag.contains(u'/') || tag.startsWith(kPrefix) || !QDir().mkpath(m_folder))
        return {};
    const QString name = m_folder + QLatin1Char('/') + tag + QStringLiteral(".bmp");
    struct stat before
    {
    };
    const bool existed = ::stat(QFile::encodeName(name).constData(), &before) == 0;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit())
        return {};
    struct stat after
    {
    };
    if (existed && ::stat(QFile::encodeName(name).constData(), &after) == 0 && after.st_mtime <= before.st_mtime) {
        // Two pictures within one second: the new one gets the next second.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtime + 1, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0);
    }
    return name;
}

void WallpaperLinkFolder::RemoveOthers(const QString& keep) const
{
    RemoveOthers(QStringList{keep});
}

void WallpaperLinkFolder::RemoveOthers(const QStringList& keep) const
{
    RemoveOthers(keep, 0);
}

void WallpaperLinkFolder::RemoveOthers(const QStringList& keep, int earlierUpdates) const
{
    QDir dir(m_folder);
    const QStringList names = dir.entryList({kPrefix + QStringLiteral("*")},
                                            QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList keepNames;
    for (const QString& path : keep)
        keepNames << QFileInfo(path).fileName();
    // The newest earlier updates, by their time.
    QStringList updates;
    for (const QString& name : names) {
        const QString update = UpdateOf(name);
        if (!keepNames.contains(name) && !update.isEmpty() && update != m_stamp && !updates.contains(update))
            updates << update;
    }
    updates.sort();
    updates = updates.mid(std::max<qsizetype>(updates.size() - std::max(earlierUpdates, 0), 0));
    for (const QString& name : names) {
        if (!keepNames.contains(name) && !updates.contains(UpdateOf(name)))
            dir.remove(name); // removes the link, never what it points to
    }
}
