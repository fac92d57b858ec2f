// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "TestEnv.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnv::TestEnv()
{
    for (const char* sub : {"home/.local/share", "home/.config", "home/Desktop", "etc/xdg", "run", "hives", "common",
                            "windows", "system", "tmp"})
        QDir(root()).mkpath(sub);
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    set("HOME", home());
    set("XDG_DATA_HOME", dataHome());
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_CONFIG_DIRS", root() + "/etc/xdg");
    set("XDG_RUNTIME_DIR", runtimeDir());
    set("XDG_DESKTOP_DIR", home() + "/Desktop");
    set("ORVELA_USER_HIVE", userHive());
    set("ORVELA_MACHINE_HIVE", machineHive());
    set("ORVELA_COMMON_APPDATA", commonAppData());
    set("ORVELA_WINDOWS_DIR", windowsDir());
    set("ORVELA_SYSTEM_DIR", systemDir());
    // The machine's own screensaver collection only where a test asks for it.
    set("ORVELA_SYSTEM_SCREENSAVERS_DIR", systemScreensaversDir());
    set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", systemScreensaversConfigDir());
    set("ORVELA_MSGBOX_LOG", messageBoxLog());
    set("TMPDIR", root() + "/tmp");
    // A proxy from the machine's environment must never see the tests' own
    // servers on 127.0.0.1.
    for (const char* proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        set(proxy, QString());
    set("no_proxy", "127.0.0.1,localhost");
    set("NO_PROXY", "127.0.0.1,localhost");
}

TestEnv::~TestEnv()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void TestEnv::set(const char* name, const QString& value)
{
    if (!m_saved.contains(name))
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

QStringList TestEnv::messageBoxLines() const
{
    QFile f(messageBoxLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TestEnv::writeFile(const QString& relativePath, const QByteArray& bytes) const
{
    const QString path = root() + "/" + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}
