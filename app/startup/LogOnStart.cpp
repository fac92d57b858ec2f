// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/startup/LogOnStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/settings/ProductFolders.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"

namespace {

// The program the entry starts: the installation's, else this very one.
QString ProgramPath()
{
    const QString installed = JoinPath(GetInstallDir(), QStringLiteral("Orvela"));
    if (!installed.isEmpty() && QFileInfo(installed).isExecutable())
        return installed;
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// One argument of an Exec line, quoted as the desktop entry format asks
// when it holds anything beyond plain path characters.
QString ExecArgument(const QString& argument)
{
    static const QString plain = QStringLiteral("/._-+,:@");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (!c.isLetterOrNumber() && !plain.contains(c))
            needsQuotes = true;
    }
    if (!needsQuotes)
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // In a desktop file's string value a backslash is itself escaped.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

} // namespace

QString LogOnStartEntryPath()
{
    return JoinPath({Locations::UserConfigFolder(), QStringLiteral("autostart"), QStringLiteral("orvela.desktop")});
}

bool SetLogOnStartEntry(bool on)
{
    const QString path = LogOnStartEntryPath();
    if (path.isEmpty())
        return false;
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);

    const QString program = ProgramPath();
    if (program.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Orvela\n"
                                         "Comment=Starts Orvela in the notification area\n"
                                         "Exec=%1 /startup\n"
                                         "Icon=orvela\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(ExecArgument(program));
    // An entry kept in a dotfiles folder and linked into place stays linked.
    return FileSystem::WriteFileAtomic(path, entry.toUtf8());
}
