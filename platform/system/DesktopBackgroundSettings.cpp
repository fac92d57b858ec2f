// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopBackgroundSettings.h"

#include <set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kToolTimeoutMs = 10000;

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
    return desktop == Desktop::Kde || desktop == Desktop::Lxqt;
}

DesktopBackgroundSettings::DesktopBackgroundSettings(IProcessStarter& starter,
                                                     std::function<QString(const QString&)> findProgram)
    : m_starter(starter), m_findProgram(std::move(findProgram))
{
    if (!m_findProgram)
        m_findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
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

SystemResult DesktopBackgroundSettings::ApplyLxqt(const QList<MonitorPicture>& monitors)
{
    // pcmanfm-qt shows one picture on every monitor and has no mode that
    // spans one over several: only a single monitor can be served.
    if (monitors.size() != 1)
        return Failure(Desktop::Lxqt, QStringLiteral("pcmanfm-qt shows one picture on every monitor and cannot "
                                                     "span the wallpaper over %1 monitors.")
                                          .arg(monitors.size()));
    const QString tool = QStringLiteral("pcmanfm-qt");
    if (m_findProgram(tool).isEmpty())
        return Failure(Desktop::Lxqt, QStringLiteral("pcmanfm-qt is not installed."));
    if (!Run(tool, {QStringLiteral("--set-wallpaper=") + monitors.first().imagePath,
                    QStringLiteral("--wallpaper-mode=stretch")}))
        return Failure(Desktop::Lxqt, QStringLiteral("pcmanfm-qt could not set the wallpaper."));
    return SystemResult::Ok();
}

SystemResult DesktopBackgroundSettings::ApplyLxde(const QString& imagePath)
{
    const QString tool = QStringLiteral("pcmanfm");
    if (m_findProgram(tool).isEmpty())
        return Failure(Desktop::Lxde, QStringLiteral("pcmanfm is not installed."));
    // "screen": one picture stretched over all monitors, the canvas's size.
    if (!Run(tool, {QStringLiteral("--set-wallpaper=") + imagePath, QStringLiteral("--wallpaper-mode=screen")}))
        return Failure(Desktop::Lxde, QStringLiteral("pcmanfm could not set the wallpaper."));
    return SystemResult::Ok();
}

SystemResult DesktopBackgroundSettings::Apply(Desktop desktop, const QString& imagePath,
                                              const QList<MonitorPicture>& monitors)
{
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
        return ApplyLxqt(monitors);
    case Desktop::Lxde:
        return ApplyLxde(imagePath);
    case Desktop::None:
        break;
    }
    return SystemResult::Failure(QStringLiteral("The desktop paints no background of its own."));
}
