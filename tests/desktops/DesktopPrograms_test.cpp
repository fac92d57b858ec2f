// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The installed product on the desktops of Debian, each with its real desktop
// program drawing the desktop (caja, pcmanfm, pcmanfm-qt, xfdesktop, or a
// bare window manager), on an X server with real RandR monitors, also with no
// monitor at the screen's corner. After two scheduled changes the desktop
// program still runs and the screen inside each monitor is that monitor's
// part of the composed wallpaper; a desktop program started again shows the
// same picture.
#include <gtest/gtest.h>

#include <csignal>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/core/RegistryStore.h"
#include "platform/system/RootWindowWallpaper.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestInstall.h"
#include "tests/support/TestWait.h"
#include "tests/support/XorgDummyServer.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 30000;
// Two scheduled changes, each composing and handing the picture on.
constexpr int kTwoChangesMs = 90000;

// Monitors side by side, the second lower; and the same with none at the
// screen's corner (a switched-off laptop panel left of them).
const QList<QRect> kSideBySide{QRect(0, 0, 800, 600), QRect(800, 60, 640, 480)};
const QList<QRect> kOffTheCorner{QRect(160, 0, 800, 600), QRect(960, 120, 640, 480)};
const QList<QRect> kOneMonitor{QRect(0, 0, 800, 600)};

// A picture whose every part is told from the others: a colour of its own,
// gradients both ways and stripes.
QImage Picture(int n)
{
    QImage image(400, 300, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / 399 + 70 * n) & 255, (y * 255 / 299 + 40 * n) & 255,
                                ((x / 25 + y / 25) % 2) * 120 + 30 * n));
    return image;
}

// The mean difference of the channels (0-255) between the screen and the
// wallpaper inside one monitor; 255 when the wallpaper does not cover it.
double MeanDifference(const QImage& screen, const QImage& wallpaper, const QRect& monitor)
{
    if (!screen.rect().contains(monitor) || !wallpaper.rect().contains(monitor))
        return 255;
    double sum = 0;
    for (int y = monitor.top(); y <= monitor.bottom(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* w = reinterpret_cast<const QRgb*>(wallpaper.constScanLine(y));
        for (int x = monitor.left(); x <= monitor.right(); ++x)
            sum += std::abs(qRed(s[x]) - qRed(w[x])) + std::abs(qGreen(s[x]) - qGreen(w[x])) +
                   std::abs(qBlue(s[x]) - qBlue(w[x]));
    }
    return sum / (3.0 * monitor.width() * monitor.height());
}

void Stop(QProcess& process, int signal = SIGTERM)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), signal);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

struct DesktopProgram
{
    QString program; // empty: a bare window manager draws nothing
    QStringList arguments;
};

struct Case
{
    const char* name;
    QString currentDesktop; // XDG_CURRENT_DESKTOP
    QList<QRect> monitors;
    DesktopProgram desktop;
    // How the desktop program ends before it starts again: a log-out
    // (SIGTERM) or a crash (SIGKILL).
    int endSignal = SIGTERM;
    // pcmanfm takes a picture for its monitors after the first only when it
    // starts: the session begins with one change and a new log-on.
    bool startAgainAfterFirstChange = false;
    // pcmanfm-qt's profile (below the configuration folder): the update
    // writes its mode there after the desktop already shows the picture, so
    // the session ends only when the profile names the newest picture with
    // the mode "stretch".
    QString lxqtProfile;
};

class DesktopPrograms : public InstalledBuildSuite<::testing::TestWithParam<Case>>
{
  protected:
    void TearDown() override
    {
        Stop(m_orvela);
        Stop(m_desktop);
        Stop(m_windowManager);
        Stop(m_bus);
    }

    static QString Program() { return Prefix() + "/lib/Orvela/Orvela"; }
    QString Bitmap() const { return m_env.DataHome() + "/Kestrune/Orvela/Desktop Wallpaper.bmp"; }

    static void StoreInt(const QString& section, const QString& name, uint32_t value)
    {
        ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteDword(kProductKey + "\\" + section, name, value));
    }

    // The user's pictures, a change every few seconds, nothing from outside.
    void PrepareUser()
    {
        m_env.Set("XDG_PICTURES_DIR", QString());
        m_env.Set("XDG_CACHE_HOME", m_env.Home() + "/.cache");
        const QString pictures = m_env.Home() + "/Pictures";
        ASSERT_TRUE(QDir().mkpath(pictures));
        for (int n = 0; n < 4; ++n)
            ASSERT_TRUE(Picture(n).save(pictures + QString("/picture%1.png").arg(n)));
        StoreInt("Wallpapers", "Schedule", 1);
        StoreInt("Wallpapers", "UpdateSecondInterval", 6);
        StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
        StoreInt("Settings", "NewVersionsCheckAuto", 0);
        // GTK programs would look for an accessibility bus; Qt programs draw
        // on the X server, not off screen as the tests' own Qt does.
        m_env.Set("NO_AT_BRIDGE", "1");
        m_env.Set("QT_QPA_PLATFORM", "xcb");
        // xfdesktop draws its icons (Trash, File System, Home) over the
        // first monitor's wallpaper by default; how far they are from the
        // picture below depends on the picture. The user here shows none, so
        // that the screen is the wallpaper alone whatever picture is shown.
        const QString xfconf = m_env.ConfigHome() + "/xfce4/xfconf/xfce-perchannel-xml";
        ASSERT_TRUE(QDir().mkpath(xfconf));
        QFile desktop(xfconf + "/xfce4-desktop.xml");
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        ASSERT_GT(desktop.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
                                "  <property name=\"desktop-icons\" type=\"empty\">\n"
                                "    <property name=\"style\" type=\"int\" value=\"0\"/>\n"
                                "  </property>\n"
                                "</channel>\n"),
                  0);
    }

    void StartSessionBus()
    {
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(m_bus.waitForReadyRead(kDeadlineMs));
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void StartWindowManager()
    {
        m_windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(m_windowManager.waitForStarted(kDeadlineMs));
        // It runs once it announces its workspace.
        ASSERT_TRUE(WaitUntil([] {
            QProcess xprop;
            xprop.start("xprop", {"-root", "_NET_CURRENT_DESKTOP"});
            return xprop.waitForFinished(5000) && xprop.readAll().contains("= 0");
        }));
    }

    // Starts the desktop program and waits until its desktop window covers
    // the monitors.
    void StartDesktop(const Case& c)
    {
        m_desktop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_desktop.setStandardOutputFile(QProcess::nullDevice());
        m_desktop.start(c.desktop.program, c.desktop.arguments);
        ASSERT_TRUE(m_desktop.waitForStarted(kDeadlineMs)) << c.desktop.program.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return !RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty(); }))
            << c.desktop.program.toStdString() << " shows no desktop window";
    }

    void StartOrvela()
    {
        m_orvela.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_orvela.setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        m_orvela.setProcessEnvironment(environment);
        m_orvela.start(Program(), {"/startup"});
        ASSERT_TRUE(m_orvela.waitForStarted(kDeadlineMs));
    }

    // The wallpaper file's time stamp, to count the changes.
    qint64 BitmapStamp() const
    {
        const QFileInfo info(Bitmap());
        return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    }

    // Waits until the wallpaper file was written `count` times more.
    bool WaitForChanges(int count, int timeoutMs)
    {
        qint64 last = BitmapStamp();
        int seen = 0;
        return WaitUntil(
            [&] {
                const qint64 now = BitmapStamp();
                if (now != last) {
                    last = now;
                    ++seen;
                }
                return seen >= count;
            },
            timeoutMs);
    }

    // True when the screen inside every monitor is that monitor's part of the
    // wallpaper file as it is now; *report says how far each is from it.
    bool ScreenShowsTheWallpaper(const QList<QRect>& monitors, std::string* report) const
    {
        QImageReader reader(Bitmap());
        const QImage wallpaper = reader.read().convertToFormat(QImage::Format_RGB32);
        const QImage screen = XvfbServer::GrabRootWindow();
        bool all = !wallpaper.isNull();
        *report = QString("wallpaper %1 x %2, screen %3 x %4; ")
                      .arg(wallpaper.width())
                      .arg(wallpaper.height())
                      .arg(screen.width())
                      .arg(screen.height())
                      .toStdString();
        for (const QRect& monitor : monitors) {
            const double difference = MeanDifference(screen, wallpaper, monitor);
            *report += QString("monitor at %1,%2: mean difference %3; ")
                           .arg(monitor.x())
                           .arg(monitor.y())
                           .arg(difference)
                           .toStdString();
            all = all && difference < 1.0;
        }
        return all;
    }

    TestEnv m_env;
    QProcess m_bus;
    QProcess m_windowManager;
    QProcess m_desktop;
    QProcess m_orvela;
};

TEST_P(DesktopPrograms, EveryMonitorShowsItsPartAndTheDesktopKeepsRunning)
{
    const Case& c = GetParam();
    if (!XorgDummyServer::Installed())
        GTEST_SKIP() << "Xorg with the dummy driver is not installed (scripts/setup installs it)";
    if (!c.desktop.program.isEmpty() && QStandardPaths::findExecutable(c.desktop.program).isEmpty())
        GTEST_SKIP() << c.desktop.program.toStdString() << " is not installed (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(PrepareUser());
    if (c.currentDesktop.isEmpty())
        m_env.Set("XDG_CURRENT_DESKTOP", QString());
    else
        m_env.Set("XDG_CURRENT_DESKTOP", c.currentDesktop);
    XorgDummyServer x(c.monitors);
    ASSERT_TRUE(x.IsRunning()) << x.Failure().toStdString();
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    ASSERT_NO_FATAL_FAILURE(StartSessionBus());
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    const bool hasDesktop = !c.desktop.program.isEmpty();
    if (hasDesktop) {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    }

    ASSERT_NO_FATAL_FAILURE(StartOrvela());
    ASSERT_TRUE(WaitUntil([&] { return BitmapStamp() >= 0; }, kDeadlineMs)) << "no wallpaper at start";
    if (c.startAgainAfterFirstChange) {
        // The desktop's settings name the picture for every monitor: then
        // the session ends and a new one begins.
        ASSERT_TRUE(WaitUntil(
            [&] {
                QFile last(m_env.ConfigHome() + "/pcmanfm/LXDE/desktop-items-" +
                           QString::number(c.monitors.size() - 1) + ".conf");
                return last.open(QIODevice::ReadOnly) && last.readAll().contains("\nwallpaper_mode=screen\n");
            },
            kTwoChangesMs));
        Stop(m_desktop, c.endSignal);
        ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    }
    ASSERT_TRUE(WaitForChanges(2, kTwoChangesMs)) << "fewer than two scheduled changes";
    std::string report;
    EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs)) << report;
    if (hasDesktop) {
        EXPECT_EQ(m_desktop.state(), QProcess::Running) << c.desktop.program.toStdString() << " ended";
    }
    EXPECT_EQ(m_orvela.state(), QProcess::Running);
    if (!c.lxqtProfile.isEmpty()) {
        EXPECT_TRUE(WaitUntil([&] {
            // The update's own pictures: only the newest is left once it has ended.
            const QDir links(m_env.Home() + "/.cache/Orvela/Wallpaper");
            const QStringList pictures = links.entryList({"wallpaper-*"}, QDir::Files | QDir::System);
            QFile file(m_env.ConfigHome() + "/" + c.lxqtProfile);
            if (pictures.size() != 1 || !file.open(QIODevice::ReadOnly))
                return false;
            const QList<QByteArray> lines = file.readAll().split('\n');
            return lines.contains("WallpaperMode=stretch") &&
                   lines.contains("Wallpaper=" + links.filePath(pictures.first()).toUtf8());
        }));
    }
    Stop(m_orvela);

    // The desktop program starts again (a new log-on, or after a crash) and
    // shows the same picture from its own settings.
    if (hasDesktop) {
        Stop(m_desktop, c.endSignal);
        ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    }
    EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs))
        << "after the desktop program started again: " << report;
}

// pcmanfm-qt ends by a crash: what it keeps in memory is not written back.
Case Lxqt(const char* name, const QList<QRect>& monitors)
{
    return Case{name,
                "LXQt",
                monitors,
                {"pcmanfm-qt", {"--desktop", "--profile=lxqt"}},
                SIGKILL,
                false,
                "pcmanfm-qt/lxqt/settings.conf"};
}

INSTANTIATE_TEST_SUITE_P(
    RealDesktops, DesktopPrograms,
    ::testing::Values(
        Case{"Mate", "MATE", kOffTheCorner, {"caja", {"--force-desktop", "-n"}}, SIGTERM, false, {}},
        Case{"Lxde", "LXDE", kSideBySide, {"pcmanfm", {"--desktop", "--profile", "LXDE"}}, SIGTERM, true, {}},
        Lxqt("LxqtTwoMonitors", kOffTheCorner), Lxqt("LxqtOneMonitor", kOneMonitor),
        Case{"Xfce", "XFCE", kSideBySide, {"xfdesktop", {}}, SIGTERM, false, {}},
        Case{"BareWindowManager", "", kOffTheCorner, {}, SIGTERM, false, {}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
