// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/SystemScreensavers.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"

namespace {

// The descriptions are a few kilobytes; anything much larger is no
// description and is not read.
constexpr qint64 kMaxDescriptionBytes = qint64{256} * 1024;

// A program name that stays inside the programs folder.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

// The program name and label of one description, from its root element.
// Only a regular file is read: a pipe or a device by a description's name
// would block the read for ever.
std::optional<SystemScreensaver> ReadDescription(const QString& file, const QString& programsFolder)
{
    QByteArray description;
    if (!FileSystem::ReadWholeFile(file, description, kMaxDescriptionBytes))
        return std::nullopt;
    QXmlStreamReader reader(description);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != u"screensaver")
            return std::nullopt;
        QString name = reader.attributes().value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            name = QFileInfo(file).completeBaseName();
        const QString label = reader.attributes().value(QStringLiteral("_label")).toString().simplified();
        if (!IsPlainName(name))
            return std::nullopt;
        const QString program = programsFolder + u'/' + name;
        const QFileInfo info(program);
        if (!info.isFile() || !info.isExecutable())
            return std::nullopt;
        return SystemScreensaver{program, label.isEmpty() ? name : label};
    }
    return std::nullopt;
}

} // namespace

QList<SystemScreensaver> ListSystemScreensavers()
{
    QList<SystemScreensaver> result;
    const QString programs = Locations::SystemScreensaversFolder();
    const QString config = Locations::SystemScreensaversConfigFolder();
    if (programs.isEmpty() || config.isEmpty())
        return result;
    const QStringList files =
        QDir(config).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    QStringList seen;
    for (const QString& file : files) {
        std::optional<SystemScreensaver> entry = ReadDescription(config + u'/' + file, programs);
        // Two descriptions naming one program list it once.
        if (entry && !seen.contains(entry->program)) {
            seen.append(entry->program);
            result.append(*entry);
        }
    }
    return result;
}

std::optional<QString> SystemScreensaverName(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(QDir::cleanPath(path));
    const QString programs = Locations::SystemScreensaversFolder();
    if (programs.isEmpty() || !info.isAbsolute() || info.absolutePath() != QDir::cleanPath(programs))
        return std::nullopt;
    const QString program = info.absoluteFilePath();
    // The description carries the program's name; it is usually NAME.xml.
    const QString config = Locations::SystemScreensaversConfigFolder();
    const QString usual = config + u'/' + info.fileName() + QStringLiteral(".xml");
    if (std::optional<SystemScreensaver> entry = ReadDescription(usual, programs); entry && entry->program == program)
        return entry->displayName;
    for (const SystemScreensaver& entry : ListSystemScreensavers()) {
        if (entry.program == program)
            return entry.displayName;
    }
    return std::nullopt;
}

QStringList SystemScreensaverWindowArguments(quint64 windowId)
{
    return {QStringLiteral("--window-id"), QString::number(windowId)};
}
