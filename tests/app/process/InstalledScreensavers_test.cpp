// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The screensaver half of the installed product, used as a user uses it in
// a session of its own (an X server with a window manager): the preview on
// the Screensavers page is seen on the screen, whatever the user did before
// (choosing in the combo, switching tabs, maximising the window).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "TestEnv.h"
#include "TestWait.h"
#include "XvfbServer.h"
#include "platform/core/RegistryStore.h"
// Xlib's macros last, after every Qt header.
#include "platform/system/X11Connection.h"

namespace {

const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
constexpr int kPreviewPixels = 152 * 112;

class InstalledScreensavers : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_prefix = new QTemporaryDir();
        ASSERT_TRUE(s_prefix->isValid());
        const QString build = QFileInfo(QStringLiteral(ORVELA_INSTALL_TREE)).absolutePath();
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start("cmake", {"--install", build, "--prefix", s_prefix->path()});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    static QString Folder() { return s_prefix->path() + "/lib/Orvela"; }
    static QString Program(const QString& name) { return Folder() + "/" + name; }

    void SetUp() override
    {
        // Not a first start (no wizard), no schedule and no daily check:
        // nothing but the user's actions changes the screen.
        ASSERT_TRUE(QDir().mkpath(m_env.dataHome() + "/Kestrune/Orvela"));
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteDword(kProductKey + "\\Wallpapers", "Schedule", 0));
        ASSERT_TRUE(user.WriteDword(kProductKey + "\\NewWallpapersDialog", "CheckForNewWallpapers", 0));
    }

    void TearDown() override
    {
        for (QProcess* process : {&m_program, &m_wm}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // The stand-in screensaver in the Windows folder, painting `colour`.
    QString InstallColourScreensaver(const QString& name, const QString& colour)
    {
        const QString path = m_env.windowsDir() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(m_env.windowsDir()));
        // A script in front of the painter gives each file its own colour.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nORVELA_TEST_SCREENSAVER_COLOUR=" + colour.toUtf8() + " exec \"" +
                   QByteArray(ORVELA_TEST_COLOUR_SCREENSAVER) + "\" \"$@\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    void StartSession(XvfbServer& x)
    {
        ASSERT_TRUE(x.isRunning());
        m_wm.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(m_wm.waitForStarted());
        ASSERT_TRUE(WaitUntil([&] {
            QString output;
            x.run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &output);
            return output.contains("window id");
        }));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(Program("Orvela"), {});
        ASSERT_TRUE(m_program.waitForStarted());
        ASSERT_TRUE(WaitUntil([&] { return MainWindow(x) != 0; })) << "the main window did not come up";
        ASSERT_EQ(x.run("xdotool", {"windowactivate", "--sync", QString::number(MainWindow(x))}), 0);
    }

    static quint64 MainWindow(const XvfbServer& x)
    {
        QString output;
        x.run("xdotool", {"search", "--onlyvisible", "--name", "^Orvela$"}, &output);
        const QStringList ids = output.split('\n', Qt::SkipEmptyParts);
        return ids.size() == 1 ? ids.first().toULongLong() : 0;
    }

    static void Keys(const XvfbServer& x, const QStringList& keys)
    {
        for (const QString& key : keys)
            ASSERT_EQ(x.run("xdotool", {"key", key}), 0) << key.toStdString();
    }

    static QString StoredScreensaver()
    {
        return RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "SCRNSAVE.EXE").value_or(QString());
    }

    QProcess m_program;
    QProcess m_wm;
    static QTemporaryDir* s_prefix;
    TestEnv m_env;
};

QTemporaryDir* InstalledScreensavers::s_prefix = nullptr;

int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

// The whole preview of that colour is on the screen.
bool PreviewSeen(QRgb colour)
{
    return CountPixels(XvfbServer::GrabRootWindow(), colour) >= kPreviewPixels;
}

// Asks the window manager to maximise the window, as its title bar's
// button does.
void Maximise(quint64 window)
{
    X11Connection x;
    ASSERT_TRUE(x);
    Display* display = x.GetDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;
    XSendEvent(display, x.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

QSize WindowSize(quint64 window)
{
    X11Connection x;
    XWindowAttributes attributes{};
    if (!x || !XGetWindowAttributes(x.GetDisplay(), window, &attributes))
        return {};
    return {attributes.width, attributes.height};
}

} // namespace

// The preview of the chosen screensaver lies above the monitor picture on
// the screen: chosen while the page is shown, after the tabs were switched,
// and in the maximised window. The stand-ins paint their preview red and
// green, colours that nothing else on the screen has.
TEST_F(InstalledScreensavers, ThePreviewIsSeenOverTheMonitorPicture)
{
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QString first = InstallColourScreensaver("a red.scr", "FF0000");
    const QString second = InstallColourScreensaver("b green.scr", "00FF00");
    // "Select manually the screensaver." with "(None)": no preview yet.
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", QString()));

    XvfbServer x(1280, 800);
    ASSERT_NO_FATAL_FAILURE(StartSession(x));
    // The tab bar has the focus in a new main window: the Screensavers tab,
    // then the screensaver combo, whose next item is the first screensaver.
    ASSERT_NO_FATAL_FAILURE(Keys(x, {"Right", "Right", "Tab", "Tab", "Tab", "Tab", "Tab", "Down"}));
    ASSERT_TRUE(WaitUntil([&] { return StoredScreensaver() == first; })) << StoredScreensaver().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return PreviewSeen(red); }, 10000)) << "the first preview is hidden";

    ASSERT_NO_FATAL_FAILURE(Keys(x, {"Down"}));
    ASSERT_TRUE(WaitUntil([&] { return StoredScreensaver() == second; })) << StoredScreensaver().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return PreviewSeen(green) && CountPixels(XvfbServer::GrabRootWindow(), red) == 0; },
                          10000))
        << "the second preview is hidden";

    // Back to the tab bar, to the Wallpapers tab and back: a new page.
    ASSERT_NO_FATAL_FAILURE(
        Keys(x, {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "Left", "Right"}));
    EXPECT_TRUE(WaitUntil([&] { return PreviewSeen(green); }, 10000)) << "hidden after the tabs were switched";

    const quint64 window = MainWindow(x);
    const QSize before = WindowSize(window);
    Maximise(window);
    ASSERT_TRUE(WaitUntil([&] { return WindowSize(window).width() > before.width(); })) << "not maximised";
    EXPECT_TRUE(WaitUntil([&] { return PreviewSeen(green); }, 10000)) << "hidden in the maximised window";
}
