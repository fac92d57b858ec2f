// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopBackgroundSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kToolTimeoutMs = 10000;

// The image's path as a JavaScript string literal (quotes, backslashes and
// line breaks escaped), so that no file name can change the script.
QString javaScriptString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

DesktopBackgroundSettings::Desktop DesktopBackgroundSettings::detect(const QString& xdgCurrentDesktop)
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
    }
    return Desktop::None;
}

DesktopBackgroundSettings::DesktopBackgroundSettings(IProcessStarter& starter,
                                                     std::function<QString(const QString&)> findProgram)
    : m_starter(starter), m_findProgram(std::move(findProgram))
{
    if (!m_findProgram)
        m_findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
}

bool DesktopBackgroundSettings::run(const QString& program, const QStringList& arguments)
{
    return m_starter.runForOutput(program, arguments, kToolTimeoutMs).has_value();
}

SystemResult DesktopBackgroundSettings::applyGsettings(const QString& schema, const QString& key, const QString& value,
                                                       bool darkToo)
{
    if (!run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}))
        return SystemResult::failure(QStringLiteral("gsettings could not set %1 %2.").arg(schema, key));
    // The dark-style picture exists from GNOME 42 on; older versions refuse
    // the key, which is no failure.
    if (darkToo)
        run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), value});
    // "spanned": the canvas once over all monitors, unscaled.
    run(QStringLiteral("gsettings"),
        {QStringLiteral("set"), schema, QStringLiteral("picture-options"), QStringLiteral("spanned")});
    return SystemResult::success();
}

SystemResult DesktopBackgroundSettings::applyKde(const QString& imagePath)
{
    const QString url = QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded);
    const QString script = QStringLiteral("var ds = desktops(); for (var i = 0; i < ds.length; i++) { var d = ds[i]; "
                                          "d.wallpaperPlugin = 'org.kde.image'; "
                                          "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; "
                                          "d.writeConfig('Image', %1); }")
                               .arg(javaScriptString(url));
    for (const char* name : {"qdbus", "qdbus6", "qdbus-qt6", "qdbus-qt5"}) {
        const QString qdbus = m_findProgram(QString::fromLatin1(name));
        if (!qdbus.isEmpty()) {
            if (run(qdbus, {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                            QStringLiteral("org.kde.PlasmaShell.evaluateScript"), script}))
                return SystemResult::success();
            return SystemResult::failure(QStringLiteral("Plasma did not take the wallpaper script."));
        }
    }
    const QString dbusSend = m_findProgram(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty())
        return SystemResult::failure(QStringLiteral("Neither qdbus nor dbus-send is installed."));
    if (run(dbusSend, {QStringLiteral("--session"), QStringLiteral("--dest=org.kde.plasmashell"),
                       QStringLiteral("--type=method_call"), QStringLiteral("/PlasmaShell"),
                       QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script}))
        return SystemResult::success();
    return SystemResult::failure(QStringLiteral("Plasma did not take the wallpaper script."));
}

SystemResult DesktopBackgroundSettings::applyXfce(const QString& imagePath, const QStringList& monitorNames)
{
    const QString tool = QStringLiteral("xfconf-query");
    const QString channel = QStringLiteral("xfce4-desktop");
    const std::optional<QByteArray> listing =
        m_starter.runForOutput(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")}, kToolTimeoutMs);
    if (!listing)
        return SystemResult::failure(QStringLiteral("xfconf-query could not list the desktop settings."));

    // Every backdrop (monitor and workspace) the desktop has; a fresh desktop
    // gets one per monitor on the first workspace.
    QStringList images;
    QStringList styles;
    for (const QByteArray& line : listing->split('\n')) {
        const QString property = QString::fromUtf8(line).trimmed();
        if (!property.startsWith(u"/backdrop/"))
            continue;
        if (property.endsWith(u"/last-image"))
            images << property;
        else if (property.endsWith(u"/image-style"))
            styles << property;
    }
    bool ok = true;
    if (images.isEmpty()) {
        for (const QString& monitor : monitorNames) {
            const QString base = QStringLiteral("/backdrop/screen0/monitor%1/workspace0/").arg(monitor);
            ok = run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), base + QStringLiteral("last-image"),
                            QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"),
                            imagePath}) &&
                 ok;
            run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), base + QStringLiteral("image-style"),
                       QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"),
                       QStringLiteral("6")});
        }
        if (monitorNames.isEmpty())
            ok = false;
    }
    for (const QString& property : images)
        ok = run(tool,
                 {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), imagePath}) &&
             ok;
    // Style 6: one image spanning all screens.
    for (const QString& property : styles)
        run(tool,
            {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), QStringLiteral("6")});
    return ok ? SystemResult::success()
              : SystemResult::failure(QStringLiteral("xfconf-query could not set the desktop image."));
}

SystemResult DesktopBackgroundSettings::apply(Desktop desktop, const QString& imagePath,
                                              const QStringList& monitorNames)
{
    const QString uri = QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded);
    switch (desktop) {
    case Desktop::Gnome:
        return applyGsettings(QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), uri, true);
    case Desktop::Cinnamon:
        return applyGsettings(QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), uri,
                              false);
    case Desktop::Mate:
        return applyGsettings(QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), imagePath,
                              false);
    case Desktop::Kde:
        return applyKde(imagePath);
    case Desktop::Xfce:
        return applyXfce(imagePath, monitorNames);
    case Desktop::None:
        break;
    }
    return SystemResult::failure(QStringLiteral("The desktop paints no background of its own."));
}
