// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/TestEnv.h"

#include <unistd.h>

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Where every environment's folder is made: the temporary folder the test
// program started with, not the one an enclosing environment set, so that
// paths stay as short as they are for a user however deep environments
// nest (a local socket's path has room for 106 bytes).
QString EnvironmentTemplate()
{
    static const QString base = QDir::tempPath();
    const QString name = QCoreApplication::applicationName();
    return base + u'/' + (name.isEmpty() ? QStringLiteral("orvela-test") : name) + QStringLiteral("-XXXXXX");
}

} // namespace

TestEnv::TestEnv() : m_dir(EnvironmentTemplate())
{
    for (const char* sub : {"home/.local/share", "home/.config", "home/Desktop", "etc/xdg", "hives", "common",
                            "windows", "system", "tmp"})
        QDir(Root()).mkpath(sub);
    QDir().mkpath(RuntimeDir());
    QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Set("HOME", Home());
    Set("XDG_DATA_HOME", DataHome());
    Set("XDG_CONFIG_HOME", ConfigHome());
    Set("XDG_CONFIG_DIRS", Root() + "/etc/xdg");
    Set("XDG_RUNTIME_DIR", RuntimeDir());
    Set("ORVELA_INSTANCE_ROOT", Root());
    Set("XDG_DESKTOP_DIR", Home() + "/Desktop");
    Set("ORVELA_USER_HIVE", UserHive());
    Set("ORVELA_MACHINE_HIVE", MachineHive());
    Set("ORVELA_COMMON_APPDATA", CommonAppData());
    Set("ORVELA_WINDOWS_DIR", WindowsDir());
    Set("ORVELA_SYSTEM_DIR", SystemDir());
    // The machine's own screensaver collection only where a test asks for it.
    Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", SystemScreensaversDir());
    Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", SystemScreensaversConfigDir());
    Set("ORVELA_MSGBOX_LOG", MessageBoxLog());
    Set("TMPDIR", Root() + "/tmp");
    // No session bus unless a test starts its own (SessionBus): the user's
    // desktop must never get a test's notifications or settings. Inside a
    // test (a nested TestEnv, or a test program that a test runs with the
    // bus it chose) the bus stays the one the test gave.
    if (!qEnvironmentVariableIsSet("ORVELA_TEST_ENV"))
        Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Root() + "/no-session-bus");
    Set("ORVELA_TEST_ENV", "1");
    // A proxy from the machine's environment must never see the tests' own
    // servers on 127.0.0.1.
    for (const char* proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        Set(proxy, QString());
    Set("no_proxy", "127.0.0.1,localhost");
    Set("NO_PROXY", "127.0.0.1,localhost");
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

QString TestEnv::RuntimeDir() const
{
    return Root() + QStringLiteral("/run/user/%1").arg(::geteuid());
}

void TestEnv::Set(const char* name, const QString& value)
{
    if (!m_saved.contains(name))
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

QStringList TestEnv::MessageBoxLines() const
{
    QFile f(MessageBoxLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TestEnv::WriteFile(const QString& relativePath, const QByteArray& bytes) const
{
    const QString path = Root() + "/" + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// Everything under a folder (files, links and folders), by path relative
// to it, sorted; none when it does not exist.
QStringList EverythingUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}
