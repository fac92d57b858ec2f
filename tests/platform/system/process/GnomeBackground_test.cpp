// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The GNOME path against the real gsettings and dconf, on a session bus of
// the test's own: what the desktop would read back is what was set.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QUrl>

#include "platform/system/PosixProcessStarter.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"

namespace {

// A private D-Bus session bus; dconf's service is started on it on demand
// with the test's XDG folders.
class SessionBus
{
  public:
    explicit SessionBus(TestEnv& env)
    {
        QProcess daemon;
        daemon.start("dbus-daemon", {"--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"});
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
            return;
        const QStringList lines = QString::fromUtf8(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() < 2)
            return;
        m_address = lines[0].trimmed();
        m_pid = lines[1].trimmed().toLongLong();
        env.Set("DBUS_SESSION_BUS_ADDRESS", m_address);
    }
    ~SessionBus()
    {
        // dconf-service ends with its bus.
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGTERM);
    }
    bool IsRunning() const { return m_pid > 0; }

  private:
    QString m_address;
    qint64 m_pid = -1;
};

QString GsettingsGet(const QString& schema, const QString& key)
{
    QProcess process;
    process.start("gsettings", {"get", schema, key});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(GnomeBackground, GsettingsOnARealSessionStoresTheSpannedPicture)
{
    TestEnv env;
    env.Set("DISPLAY", ""); // the settings only
    env.Set("GSETTINGS_BACKEND", "dconf");
    SessionBus bus(env);
    ASSERT_TRUE(bus.IsRunning());
    auto monitors =
        std::make_shared<FakeMonitorSource>(QList<MonitorDesc>{FakeMonitorSource::Monitor(0, 0, 16, 8, true, "DP-1")});
    const auto previous = SetCurrentMonitorSource(monitors);

    QImage image(16, 8, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const QString bmp = env.Root() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(image.save(bmp, "BMP"));
    const QString links = env.Root() + "/links with 'quote";
    SystemWallpaperSetter setter(std::make_shared<PosixProcessStarter>(), "ubuntu:GNOME", links);
    const SystemResult result = setter.ShowWallpaper(bmp);
    SetCurrentMonitorSource(previous);
    ASSERT_TRUE(result.ok) << result.message.toStdString();

    const QStringList names = QDir(links).entryList(QDir::Files | QDir::System);
    ASSERT_EQ(names.size(), 1);
    const QString uri = QUrl::fromLocalFile(links + "/" + names.first()).toString(QUrl::FullyEncoded);
    // GVariant prints a string with a single quote in double quotes.
    const QString printed = uri.contains('\'') ? '"' + uri + '"' : "'" + uri + "'";
    const QString schema = "org.gnome.desktop.background";
    EXPECT_EQ(GsettingsGet(schema, "picture-uri"), printed);
    EXPECT_EQ(GsettingsGet(schema, "picture-uri-dark"), printed);
    EXPECT_EQ(GsettingsGet(schema, "picture-options"), "'spanned'");
    // The file the desktop reads shows the picture.
    EXPECT_EQ(QImage(links + "/" + names.first()).pixelColor(3, 3), QColor(Qt::darkCyan));
}

} // namespace
