// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopBackgroundSettings.h"

#include <set>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "platform/core/FileSystem.h"
#include "platform/system/DesktopProgramWatch.h"
#include "platform/system/RootWindowWallpaper.h"

namespace {

constexpr int kToolTimeoutMs = 10000;
// How long the desktop window of a desktop program that ended may take to go.
constexpr int kEndedWindowGoesMs = 5000;

// The text of a string as `gsettings get` prints it (GVariant text form:
// 'text' or "text" with backslash escapes); empty when it is no string.
QString GVariantString(const QByteArray& printed)
{
    const QString text = QString::fromUtf8(printed).trimmed();
    if (text.size() < 2 || (text.front() != u'\'' && text.front() != u'"') || text.back() != text.front())
        return {};
    QString result;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == u'\\' && i + 2 < text.size()) {
            c = text.at(++i);
            if (c == u'n')
                c = u'\n';
            else if (c == u't')
                c = u'\t';
        }
        result += c;
    }
    return result;
}

// Sets keys in one group of a GLib key file (pcmanfm's settings), keeping
// every other line as it is; the group and keys are added when missing. The
// file is replaced in one step, so a reader never sees half of it, and only
// when a key changes (*changed); a file linked into place keeps its link, a
// hard-linked one its other names.
bool UpdateKeyFile(const QString& path, const QString& group, const QList<QPair<QString, QString>>& keys, bool* changed)
{
    *changed = false;
    QStringList lines;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(in.readAll()).split(u'\n');
        in.close();
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    qsizetype begin = lines.indexOf(header);
    if (begin < 0) {
        *changed = true;
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << header;
        begin = lines.size() - 1;
    }
    qsizetype end = begin + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
        ++end;
    // The group's last key line: new keys go after it, before blank lines.
    qsizetype insertAt = begin + 1;
    for (qsizetype i = begin + 1; i < end; ++i) {
        if (!lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    for (const auto& [key, value] : keys) {
        bool found = false;
        for (qsizetype i = begin + 1; i < end; ++i) {
            const QString line = lines[i];
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0 && line.left(equals).trimmed() == key) {
                const QString wanted = key + QLatin1Char('=') + value;
                if (line != wanted) {
                    lines[i] = wanted;
                    *changed = true;
                }
                found = true;
            }
        }
        if (!found) {
            lines.insert(insertAt++, key + QLatin1Char('=') + value);
            ++end;
            *changed = true;
        }
    }
    if (!*changed)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return FileSystem::WriteFileAtomic(path, (lines.join(u'\n') + u'\n').toUtf8());
}

// When a process started, in milliseconds since the epoch (-1 when
// unknown): its start in clock ticks after boot (/proc/<pid>/stat, field
// 22), taken back from now on the clock that counts since boot.
qint64 ProcessStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name, field 2, is in parentheses and may hold blanks.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // fields[0] is field 3 (the state): field 22 is fields[19].
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 ticks = fields[19].toLongLong(&ok);
    const long hertz = ::sysconf(_SC_CLK_TCK);
    struct timespec sinceBoot
    {
    };
    if (!ok || hertz <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return -1;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 bootMs = qint64(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1000000;
    return nowMs - bootMs + ticks * 1000 / hertz;
}

// True when the process is gone or has ended and waits for its parent to
// reap it (state Z or X in /proc/<pid>/stat).
bool ProcessEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return true;
    const char state = text.at(close + 2);
    return state == 'Z' || state == 'X';
}

} // namespace

DesktopBackgroundSettings::Desktop DesktopBackgroundSettings::Detect(const QString& xdgCurrentDesktop)
{
    const QStringList names = xdgCurrentDesktop.split(u':', Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed().toLower();
        if (name == u"gnome" || name == u"gnome-classic" || name == u"gnome-flashback" || name == u"ubuntu" ||
            name == u"unity" || name == u"budgie" || name == u"budgie-desktop" || name == u"pop")
            return Desktop::Gnome;
        if (name == u"x-cinnamon" || name == u"cinnamon")
            return Desktop::Cinnamon;
        if (name == u"mate")
            return Desktop::Mate;
        if (name == u"kde")
            return Desktop::Kde;
        if (name == u"xfce")
            return Desktop::Xfce;
        if (name == u"lxqt")
            return Desktop::Lxqt;
        if (name == u"lxde")
            return Desktop::Lxde;
    }
    return Desktop::None;
}

QString DesktopBackgroundSettings::DisplayName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Gnome:
        return QStringLiteral("GNOME");
    case Desktop::Cinnamon:
        return QStringLiteral("Cinnamon");
    case Desktop::Mate:
        return QStringLiteral("MATE");
    case Desktop::Kde:
        return QStringLiteral("KDE Plasma");
    case Desktop::Xfce:
        return QStringLiteral("Xfce");
    case Desktop::Lxqt:
        return QStringLiteral("LXQt");
    case Desktop::Lxde:
        return QStringLiteral("LXDE");
    case Desktop::None:
        break;
    }
    return QStringLiteral("the desktop");
}

bool DesktopBackgroundSettings::WantsMonitorPictures(Desktop desktop)
{
    return desktop == Desktop::Kde;
}

bool DesktopBackgroundSettings::WantsScreenPicture(Desktop desktop)
{
    return desktop == Desktop::Lxde;
}

DesktopBackgroundSettings::RunningProgram DesktopBackgroundSettings::FindRunning(const QString& program,
                                                                                 const QString& fallbackProfile)
{
    // /proc/<pid>/cmdline of the user's own processes: the arguments a
    // desktop program was started with, NUL-separated.
    const QDir proc(QStringLiteral("/proc"));
    const uint uid = ::getuid();
    const QByteArray display = qgetenv("DISPLAY");
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo(proc.filePath(entry)).ownerId() != uid)
            continue;
        QFile file(proc.filePath(entry) + QStringLiteral("/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = file.readAll().split('\0');
        if (arguments.isEmpty() || QFileInfo(QString::fromLocal8Bit(arguments[0])).fileName() != program ||
            !arguments.contains("--desktop"))
            continue;
        // Only the desktop of this display: the user may have another session.
        QFile environment(proc.filePath(entry) + QStringLiteral("/environ"));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains("DISPLAY=" + display))
            continue;
        RunningProgram found{pid,
                             ProcessStartTime(pid),
                             QStringLiteral("default"),
                             QFile::symLinkTarget(proc.filePath(entry) + QStringLiteral("/exe")),
                             {}};
        for (const QByteArray& argument : arguments)
            found.arguments << QString::fromLocal8Bit(argument);
        // The command line ends with a NUL, which leaves one empty piece.
        if (!found.arguments.isEmpty() && found.arguments.last().isEmpty())
            found.arguments.removeLast();
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QByteArray& argument = arguments[i];
            QByteArray value;
            if (argument.startsWith("--profile="))
                value = argument.mid(10);
            else if ((argument == "--profile" || argument == "-p") && i + 1 < arguments.size())
                value = arguments[i + 1];
            else if (argument.startsWith("-p") && !argument.startsWith("--"))
                value = argument.mid(2);
            // A profile is a folder name: one that would leave the folder is ignored.
            if (!value.isEmpty() && !value.contains('/') && value != "." && value != "..") {
                found.profile = QString::fromLocal8Bit(value);
                break;
            }
        }
        return found;
    }
    return RunningProgram{-1, -1, fallbackProfile, {}, {}};
}

DesktopBackgroundSettings::DesktopBackgroundSettings(IProcessStarter& starter,
                                                     std::function<QString(const QString&)> findProgram)
    : m_starter(starter), m_findProgram(std::move(findProgram))
{
    if (!m_findProgram)
        m_findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
}

QString DesktopBackgroundSettings::RestartDesktopProgram(const RunningProgram& running,
                                                         const std::function<bool()>& writeSettings)
{
    if (!m_programStarter)
        return QStringLiteral("it cannot be started again from here");
    if (running.pid <= 0 || running.arguments.isEmpty())
        return QStringLiteral("its process was not found");
    // The file it runs, read while it still runs; its first argument names
    // it too (searched on PATH).
    const QString program = running.executable.isEmpty() ? running.arguments.first() : running.executable;
    if (::kill(static_cast<pid_t>(running.pid), SIGTERM) != 0)
        return QStringLiteral("it could not be ended");
    // Another's child: its parent reaps it, so an ended one may linger as a
    // zombie. A second desktop program beside one that does not end would
    // fight it over the desktop: then nothing is started.
    QElapsedTimer waited;
    waited.start();
    while (!ProcessEnded(running.pid)) {
        if (waited.elapsed() > kToolTimeoutMs)
            return QStringLiteral("it did not end");
        QThread::msleep(20);
    }
    // The X server takes its desktop window down a moment after it ended:
    // until then, that window would pass for the new one's, and a desktop
    // still starting for one that shows the picture. Another program's
    // desktop window that stays is waited for a few seconds at most.
    waited.restart();
    while (!RootWindowWallpaper::FindDesktopWindow({}).isEmpty() && waited.elapsed() < kEndedWindowGoesMs)
        QThread::msleep(20);
    if (!writeSettings())
        return QStringLiteral("its settings could not be written");
    // Its session manager no longer looks after it: a crash would leave the
    // desktop black with no icons until the next log-in.
    const QString name = QFileInfo(running.arguments.first()).fileName();
    DesktopProgramCare care;
    care.anotherShowsTheDesktop = [name] { return FindRunning(name, QStringLiteral("default")).pid > 0; };
    const ProcessId started = StartLookedAfter(m_programStarter, program, running.arguments.mid(1), std::move(care));
    if (!started.IsValid())
        return QStringLiteral("it could not be started again");
    m_restarted = started;
    m_restartedName = name;
    return {};
}

bool DesktopBackgroundSettings::Run(const QString& program, const QStringList& arguments)
{
    return m_starter.RunForOutput(program, arguments, kToolTimeoutMs).has_value();
}

SystemResult DesktopBackgroundSettings::Failure(Desktop desktop, const QString& why) const
{
    return SystemResult::Failure(DisplayName(desktop) + QStringLiteral(": ") + why);
}

SystemResult DesktopBackgroundSettings::ApplyGsettings(Desktop desktop, const QString& schema, const QString& key,
                                                       const QString& value, bool darkToo)
{
    const QString tool = QStringLiteral("gsettings");
    if (m_findProgram(tool).isEmpty())
        return Failure(desktop, QStringLiteral("gsettings is not installed."));
    const auto set = [&](const QString& name, const QString& text) {
        return Run(tool, {QStringLiteral("set"), schema, name, text});
    };
    // gsettings ends without an error also when the settings daemon could not
    // be reached (no session bus): what it stored is read back.
    const auto stored = [&](const QString& name, const QString& text) {
        const std::optional<QByteArray> out =
            m_starter.RunForOutput(tool, {QStringLiteral("get"), schema, name}, kToolTimeoutMs);
        return out && GVariantString(*out) == text;
    };
    // The dark-style picture exists from GNOME 42 on; an older schema has no
    // such key, which is no failure.
    bool dark = false;
    if (darkToo) {
        const std::optional<QByteArray> keys =
            m_starter.RunForOutput(tool, {QStringLiteral("list-keys"), schema}, kToolTimeoutMs);
        if (!keys)
            return Failure(desktop, QStringLiteral("gsettings could not read the schema %1.").arg(schema));
        dark = keys->split('\n').contains(QByteArrayLiteral("picture-uri-dark"));
    }
    const QString darkKey = QStringLiteral("picture-uri-dark");
    const QString options = QStringLiteral("picture-options");
    // "spanned": the canvas once over all monitors, unscaled.
    const QString spanned = QStringLiteral("spanned");
    if (!set(key, value) || (dark && !set(darkKey, value)) || !set(options, spanned))
        return Failure(desktop, QStringLiteral("gsettings could not set the wallpaper in %1.").arg(schema));
    if (!stored(key, value) || (dark && !stored(darkKey, value)) || !stored(options, spanned))
        return Failure(desktop, QStringLiteral("gsettings did not store the wallpaper in %1 (is the session's "
                                               "settings service reachable?).")
                                    .arg(schema));
    return SystemResult::Ok();
}

SystemResult DesktopBackgroundSettings::ApplyKde(const QList<MonitorPicture>& monitors)
{
    if (monitors.isEmpty())
        return Failure(Desktop::Kde, QStringLiteral("there is no monitor to give a picture."));
    // Plasma keeps one wallpaper per monitor's desktop and cannot span one:
    // each desktop gets the picture of the monitor it lies on, shown centred
    // and unscaled (FillMode 6), which fills the monitor pixel for pixel. The
    // pictures go into the script as JSON, so no file name can change it.
    QJsonArray pictures;
    for (const MonitorPicture& monitor : monitors) {
        pictures.append(
            QJsonObject{{QStringLiteral("x"), monitor.rect.x()},
                        {QStringLiteral("y"), monitor.rect.y()},
                        {QStringLiteral("w"), monitor.rect.width()},
                        {QStringLiteral("h"), monitor.rect.height()},
                        {QStringLiteral("url"), QUrl::fromLocalFile(monitor.imagePath).toString(QUrl::FullyEncoded)}});
    }
    const QString script =
        QStringLiteral("var pictures = %1;\n"
                       "function pick(g, screen) {\n"
                       "  var i, p;\n"
                       "  for (i = 0; i < pictures.length; i++) { p = pictures[i];\n"
                       "    if (p.x == g.x && p.y == g.y && p.w == g.width && p.h == g.height) return p; }\n"
                       "  var cx = g.x + g.width / 2, cy = g.y + g.height / 2;\n"
                       "  for (i = 0; i < pictures.length; i++) { p = pictures[i];\n"
                       "    if (cx >= p.x && cx < p.x + p.w && cy >= p.y && cy < p.y + p.h) return p; }\n"
                       "  return screen < pictures.length ? pictures[screen] : null;\n"
                       "}\n"
                       "var ds = desktops();\n"
                       "for (var i = 0; i < ds.length; i++) {\n"
                       "  var d = ds[i];\n"
                       "  if (d.screen < 0) continue;\n"
                       "  var p = pick(screenGeometry(d.screen), d.screen);\n"
                       "  if (p == null) throw new Error('no picture for screen ' + d.screen);\n"
                       "  d.wallpaperPlugin = 'org.kde.image';\n"
                       "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                       "  d.writeConfig('Image', p.url);\n"
                       "  d.writeConfig('FillMode', 6);\n"
                       "}\n")
            .arg(QString::fromUtf8(QJsonDocument(pictures).toJson(QJsonDocument::Compact)));
    for (const char* name : {"qdbus", "qdbus6", "qdbus-qt6", "qdbus-qt5"}) {
        const QString qdbus = m_findProgram(QString::fromLatin1(name));
        if (!qdbus.isEmpty()) {
            if (Run(qdbus, {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                            QStringLiteral("org.kde.PlasmaShell.evaluateScript"), script}))
                return SystemResult::Ok();
            return Failure(
                Desktop::Kde,
                QStringLiteral("%1 could not run the wallpaper script in plasmashell.").arg(QString::fromLatin1(name)));
        }
    }
    const QString dbusSend = m_findProgram(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty())
        return Failure(Desktop::Kde, QStringLiteral("neither qdbus nor dbus-send is installed."));
    // --print-reply makes dbus-send wait for the answer, so that a script
    // plasmashell refused ends it with an error.
    if (Run(dbusSend,
            {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.kde.plasmashell"),
             QStringLiteral("--type=method_call"), QStringLiteral("/PlasmaShell"),
             QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script}))
        return SystemResult::Ok();
    return Failure(Desktop::Kde, QStringLiteral("dbus-send could not run the wallpaper script in plasmashell."));
}

SystemResult DesktopBackgroundSettings::ApplyXfce(const QString& imagePath, const QList<MonitorPicture>& monitors)
{
    const QString tool = QStringLiteral("xfconf-query");
    if (m_findProgram(tool).isEmpty())
        return Failure(Desktop::Xfce, QStringLiteral("xfconf-query is not installed."));
    const QString channel = QStringLiteral("xfce4-desktop");
    const std::optional<QByteArray> listing =
        m_starter.RunForOutput(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")}, kToolTimeoutMs);
    if (!listing)
        return Failure(Desktop::Xfce, QStringLiteral("xfconf-query could not list the desktop settings."));

    // Every backdrop the desktop has (one per monitor and workspace), and one
    // for every current monitor on every workspace seen (at least the first)
    // that has none yet, so that a newly connected monitor is served too.
    static const QRegularExpression backdrop(QStringLiteral("^(/backdrop/screen\\d+/monitor[^/]+/workspace(\\d+)/)"
                                                            "(last-image|image-style)$"));
    std::set<QString> existing;
    std::set<QString> bases;
    std::set<int> workspaces{0};
    const QString screen = QStringLiteral("/backdrop/screen0/");
    for (const QByteArray& line : listing->split('\n')) {
        const QString property = QString::fromUtf8(line).trimmed();
        const QRegularExpressionMatch match = backdrop.match(property);
        if (!match.hasMatch())
            continue;
        existing.insert(property);
        bases.insert(match.captured(1));
        workspaces.insert(match.captured(2).toInt());
    }
    for (const MonitorPicture& monitor : monitors) {
        if (monitor.name.isEmpty())
            continue;
        for (const int workspace : workspaces)
            bases.insert(screen + QStringLiteral("monitor%1/workspace%2/").arg(monitor.name).arg(workspace));
    }
    if (bases.empty())
        return Failure(Desktop::Xfce, QStringLiteral("the desktop lists no backdrop and no monitor is known."));

    // Style 6: one image spanning all screens.
    const auto setProperty = [&](const QString& property, const QString& type, const QString& value) {
        QStringList arguments{QStringLiteral("-c"), channel, QStringLiteral("-p"), property};
        if (!existing.count(property))
            arguments << QStringLiteral("-n") << QStringLiteral("-t") << type;
        arguments << QStringLiteral("-s") << value;
        return Run(tool, arguments);
    };
    for (const QString& base : bases) {
        if (!setProperty(base + QStringLiteral("last-image"), QStringLiteral("string"), imagePath) ||
            !setProperty(base + QStringLiteral("image-style"), QStringLiteral("int"), QStringLiteral("6")))
            return Failure(Desktop::Xfce, QStringLiteral("xfconf-query could not set the backdrop %1.").arg(base));
    }
    return SystemResult::Ok();
}

SystemResult DesktopBackgroundSettings::ApplyLxqt(const QString& imagePath)
{
    // pcmanfm-qt spans one picture of the monitors' bounding box over all
    // of them when it stretches it over the whole desktop; the picture has
    // exactly that size, so every monitor shows its part pixel for pixel.
    // The profile is written for a pcmanfm-qt that starts later. A running
    // one keeps in memory the mode it read at its start: its --wallpaper-mode
    // reaches its desktop window but not what it holds, and it writes what
    // it holds back into the profile after each change and when the session
    // ends (SIGTERM). Holding any other mode ("none" in a fresh profile), it
    // would leave the next session without a picture: then it is started
    // again once, with the profile written while it is not running.
    const RunningProgram running = FindRunning(QStringLiteral("pcmanfm-qt"), QStringLiteral("lxqt"));
    const QString profile = running.profile;
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/pcmanfm-qt/") + profile + QStringLiteral("/settings.conf");
    const QString mode = QStringLiteral("stretch");
    const auto writeProfile = [&] {
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return false;
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Desktop"));
        settings.setValue(QStringLiteral("Wallpaper"), imagePath);
        settings.setValue(QStringLiteral("WallpaperMode"), mode);
        settings.setValue(QStringLiteral("PerScreenWallpaper"), false);
        settings.endGroup();
        settings.sync();
        return settings.status() == QSettings::NoError;
    };
    const QString before = QSettings(file, QSettings::IniFormat).value(QStringLiteral("Desktop/Wallpaper")).toString();
    if (!before.isEmpty())
        m_namedBefore << before;
    if (!writeProfile())
        return Failure(Desktop::Lxqt, QStringLiteral("the pcmanfm-qt profile %1 could not be written.").arg(file));
    if (!m_programRunning)
        return SystemResult::Ok();
    if (running.pid > 0 && ProcessIsStopped(running.pid))
        return Failure(Desktop::Lxqt,
                       QStringLiteral("pcmanfm-qt does not answer: its process (%1) is stopped.").arg(running.pid));
    const QString tool = QStringLiteral("pcmanfm-qt");
    if (m_findProgram(tool).isEmpty())
        return Failure(Desktop::Lxqt, QStringLiteral("pcmanfm-qt is not installed."));
    if (!Run(tool, {QStringLiteral("--profile=") + profile, QStringLiteral("--set-wallpaper=") + imagePath,
                    QStringLiteral("--wallpaper-mode=") + mode}))
        return Failure(Desktop::Lxqt, QStringLiteral("pcmanfm-qt could not set the wallpaper."));
    // What the running pcmanfm-qt holds, as it has just written it.
    QSettings held(file, QSettings::IniFormat);
    const QString heldMode = held.value(QStringLiteral("Desktop/WallpaperMode")).toString();
    if (running.pid > 0 && (heldMode != mode || held.value(QStringLiteral("Desktop/PerScreenWallpaper")).toBool())) {
        const QString why = RestartDesktopProgram(running, writeProfile);
        if (!why.isEmpty())
            return Failure(Desktop::Lxqt,
                           QStringLiteral("pcmanfm-qt keeps the wallpaper mode \"%1\" and stores it when "
                                          "the session ends, and %2.")
                               .arg(heldMode, why));
        return SystemResult::Ok();
    }
    if (!writeProfile())
        return Failure(Desktop::Lxqt, QStringLiteral("the pcmanfm-qt profile %1 could not be written.").arg(file));
    return SystemResult::Ok();
}

SystemResult DesktopBackgroundSettings::ApplyLxde(const QString& imagePath, qsizetype monitorCount)
{
    // pcmanfm keeps one settings file per monitor and its --set-wallpaper
    // reaches only the first: every monitor's file names the picture of the
    // whole X screen, shown as "screen" (each monitor shows its part of it),
    // for every workspace. The picture keeps its name, so that the monitors
    // after the first take a new one when the workspace is announced. pcmanfm
    // reads the file of a monitor after the first only when it starts: one
    // that started before its file named the picture is started again, once.
    // An icon's place is a group of its own in the same file, which is kept
    // as it is. Without its desktop running, pcmanfm's tool would never end:
    // then only the files are written, for its next start.
    if (imagePath.contains(u'\n') || imagePath.contains(u'\\'))
        return Failure(Desktop::Lxde, QStringLiteral("the picture's name %1 cannot be stored.").arg(imagePath));
    const RunningProgram running = FindRunning(QStringLiteral("pcmanfm"), QStringLiteral("LXDE"));
    const QString tool = QStringLiteral("pcmanfm");
    if (m_programRunning && running.pid > 0 && ProcessIsStopped(running.pid))
        return Failure(Desktop::Lxde,
                       QStringLiteral("pcmanfm does not answer: its process (%1) is stopped.").arg(running.pid));
    if (m_programRunning) {
        if (m_findProgram(tool).isEmpty())
            return Failure(Desktop::Lxde, QStringLiteral("pcmanfm is not installed."));
        if (!Run(tool, {QStringLiteral("--profile=") + running.profile, QStringLiteral("--set-wallpaper=") + imagePath,
                        QStringLiteral("--wallpaper-mode=screen")}))
            return Failure(Desktop::Lxde, QStringLiteral("pcmanfm could not set the wallpaper."));
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/pcmanfm/") + running.profile;
    QList<QPair<QString, QString>> keys{{QStringLiteral("wallpaper_mode"), QStringLiteral("screen")},
                                        {QStringLiteral("wallpaper_common"), QStringLiteral("0")},
                                        {QStringLiteral("wallpapers_configured"), QString::number(m_workspaces)}};
    for (int i = 0; i < m_workspaces; ++i)
        keys.append({QStringLiteral("wallpaper%1").arg(i), imagePath});
    const qsizetype files = std::max<qsizetype>(monitorCount, 1);
    const auto fileOf = [&](qsizetype n) { return folder + QStringLiteral("/desktop-items-%1.conf").arg(n); };
    // The picture of a workspace beyond those configured. pcmanfm writes a
    // file again from what it holds whenever an icon there moves, and then
    // leaves this key out (as it holds a picture per workspace): putting it
    // back is no change it must read.
    const QList<QPair<QString, QString>> fallback{{QStringLiteral("wallpaper"), imagePath}};
    const auto update = [&](qsizetype n, bool* changed) {
        bool ignored = false;
        return UpdateKeyFile(fileOf(n), QStringLiteral("*"), keys, changed) &&
               UpdateKeyFile(fileOf(n), QStringLiteral("*"), fallback, &ignored);
    };
    // When this program last changed a monitor's file, kept beside the
    // picture (pcmanfm writes the file too, when icons move): a pcmanfm that
    // started before that change does not know the picture.
    const auto markOf = [&](qsizetype n) {
        return QFileInfo(imagePath).absolutePath() +
               QStringLiteral("/pcmanfm-%1-monitor%2.changed").arg(running.profile).arg(n);
    };
    QStringList stale;
    for (qsizetype n = 0; n < files; ++n) {
        bool changed = false;
        if (!update(n, &changed))
            return Failure(Desktop::Lxde,
                           QStringLiteral("the pcmanfm settings file %1 could not be written.").arg(fileOf(n)));
        const QString mark = markOf(n);
        if (changed) {
            QFile touched(mark);
            if (!touched.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                touched.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch())) < 0)
                return Failure(Desktop::Lxde, QStringLiteral("%1 could not be written.").arg(mark));
        }
        const QFileInfo markInfo(mark);
        const qint64 changedAt = markInfo.exists() ? markInfo.lastModified().toMSecsSinceEpoch() : -1;
        // The first monitor took the picture from the tool above.
        if (n > 0 && m_programRunning &&
            (changed || (running.startedAt >= 0 && changedAt >= 0 && changedAt >= running.startedAt)))
            stale << QString::number(n + 1);
    }
    if (stale.isEmpty())
        return SystemResult::Ok();
    // pcmanfm leaves the files as they are when it ends; they are written
    // again all the same before it starts, and the marks go: the new one
    // has read everything.
    const QString why = RestartDesktopProgram(running, [&] {
        for (qsizetype n = 0; n < files; ++n) {
            bool changed = false;
            if (!update(n, &changed))
                return false;
            QFile::remove(markOf(n));
        }
        return true;
    });
    if (!why.isEmpty())
        return Failure(Desktop::Lxde, QStringLiteral("pcmanfm shows the new wallpaper on monitor %1 only after it has "
                                                     "started again, and %2.")
                                          .arg(stale.join(QStringLiteral(", ")), why));
    return SystemResult::Ok();
}

SystemResult DesktopBackgroundSettings::Apply(Desktop desktop, const QString& imagePath,
                                              const QList<MonitorPicture>& monitors)
{
    m_restarted = {};
    m_restartedName.clear();
    m_namedBefore.clear();
    const QString uri = QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded);
    switch (desktop) {
    case Desktop::Gnome:
        return ApplyGsettings(desktop, QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
                              uri, true);
    case Desktop::Cinnamon:
        return ApplyGsettings(desktop, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"),
                              uri, false);
    case Desktop::Mate:
        return ApplyGsettings(desktop, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"),
                              imagePath, false);
    case Desktop::Kde:
        return ApplyKde(monitors);
    case Desktop::Xfce:
        return ApplyXfce(imagePath, monitors);
    case Desktop::Lxqt:
        return ApplyLxqt(imagePath);
    case Desktop::Lxde:
        return ApplyLxde(imagePath, monitors.size());
    case Desktop::None:
        break;
    }
    return SystemResult::Failure(QStringLiteral("The desktop paints no background of its own."));
}
