// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The screensaver half of the installed product, used as a user uses it in
// a session of its own (an X server with a window manager): the preview on
// the Screensavers page is seen on the screen, whatever the user did before
// (choosing in the combo, switching tabs, maximising the window); the
// desktop's own screensaver collection (Debian's, which scripts/setup
// installs) is previewed, and run full screen by the screensaver activation
// until the user is back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestInstall.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros last, after every Qt header.
#include "platform/system/X11Connection.h"

#include <X11/extensions/scrnsaver.h>

namespace {

const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
constexpr int kPreviewPixels = 152 * 112;
const QString kCollectionPrograms = QStringLiteral("/usr/libexec/xscreensaver");
const QString kCollectionConfig = QStringLiteral("/usr/share/xscreensaver/config");
// A program of the collection that soon covers its window with coloured
// rectangles, without OpenGL.
const QString kGreynetic = kCollectionPrograms + "/greynetic";

class InstalledScreensavers : public InstalledBuildSuite<>
{
  protected:
    static QString Folder() { return Prefix() + "/lib/Orvela"; }
    static QString Program(const QString& name) { return Folder() + "/" + name; }

    void SetUp() override
    {
        // Not a first start (no wizard), no schedule and no daily check:
        // nothing but the user's actions changes the screen.
        ASSERT_TRUE(QDir().mkpath(m_env.DataHome() + "/Kestrune/Orvela"));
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
        const QString path = m_env.WindowsDir() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(m_env.WindowsDir()));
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
        ASSERT_TRUE(x.IsRunning());
        m_wm.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(m_wm.waitForStarted());
        ASSERT_TRUE(WaitUntil([&] {
            QString output;
            x.Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &output);
            return output.contains("window id");
        }));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(Program("Orvela"), {});
        ASSERT_TRUE(m_program.waitForStarted());
        ASSERT_TRUE(WaitUntil([&] { return MainWindow(x) != 0; })) << "the main window did not come up";
        ASSERT_EQ(x.Run("xdotool", {"windowactivate", "--sync", QString::number(MainWindow(x))}), 0);
    }

    static quint64 MainWindow(const XvfbServer& x)
    {
        const QStringList ids = x.ShownWindows("^Orvela$");
        return ids.size() == 1 ? ids.first().toULongLong() : 0;
    }

    static void Keys(const XvfbServer& x, const QStringList& keys)
    {
        for (const QString& key : keys)
            ASSERT_EQ(x.Run("xdotool", {"key", key}), 0) << key.toStdString();
    }

    static QString StoredScreensaver()
    {
        return RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "SCRNSAVE.EXE").value_or(QString());
    }

    // The machine's screensaver collection instead of the test's empty one.
    void UseTheCollection()
    {
        m_env.Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", kCollectionPrograms);
        m_env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", kCollectionConfig);
        ASSERT_TRUE(QFileInfo(kGreynetic).isExecutable()) << "the screensaver collection is missing: run scripts/setup";
    }

    QProcess m_program;
    QProcess m_wm;
    TestEnv m_env;
};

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

// A running process: its id, process group and arguments (argv[1] on).
struct RunningProcess
{
    qint64 pid = 0;
    qint64 group = 0;
    QStringList arguments;
};

// The processes that run `program` for this test, on its display and with
// its private hive (other tests run the same programs at the same time, and
// a display number comes again once its server has gone).
QList<RunningProcess> Running(const QString& program)
{
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    const QByteArray hive = "ORVELA_USER_HIVE=" + qgetenv("ORVELA_USER_HIVE");
    QList<RunningProcess> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!number || !cmdline.open(QIODevice::ReadOnly))
            continue;
        QStringList argv;
        for (const QByteArray& part : cmdline.readAll().split('\0'))
            argv << QString::fromLocal8Bit(part);
        if (argv.value(0) != program)
            continue;
        QFile environment("/proc/" + entry + "/environ");
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variables = environment.readAll().split('\0');
        if (!variables.contains(display) || !variables.contains(hive))
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid pgrp ...: the group is the third field after
        // the name, which may hold blanks.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        argv.removeAll(QString());
        found.append({pid, fields.value(2).toLongLong(), argv.mid(1)});
    }
    return found;
}

// The window that a running program of the collection draws into.
quint64 DrawnWindow(const RunningProcess& process)
{
    const int at = int(process.arguments.indexOf("--window-id"));
    return at >= 0 ? process.arguments.value(at + 1).toULongLong() : 0;
}

struct WindowState
{
    bool exists = false;
    bool viewable = false;
    bool overrideRedirect = false;
    QRect onScreen;
};

WindowState StateOf(quint64 window)
{
    X11Connection x;
    WindowState state;
    if (!x || window == 0)
        return state;
    x.SyncAndTakeError();
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(x.GetDisplay(), Window(window), &attributes);
    if (x.SyncAndTakeError() != 0 || status == 0)
        return state;
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(x.GetDisplay(), Window(window), x.Root(), 0, 0, &left, &top, &child);
    state.exists = true;
    state.viewable = attributes.map_state == IsViewable;
    state.overrideRedirect = attributes.override_redirect;
    state.onScreen = QRect(left, top, attributes.width, attributes.height);
    return state;
}

unsigned long ServerIdleMs()
{
    X11Connection x;
    XScreenSaverInfo info{};
    return x && XScreenSaverQueryInfo(x.GetDisplay(), x.Root(), &info) ? info.idle : 0;
}

// The share of the area's pixels on the screen that are not black.
double ColouredShare(const QRect& area)
{
    const QImage screen = XvfbServer::GrabRootWindow().copy(area);
    if (screen.isNull() || area.isEmpty())
        return 0;
    const int black = CountPixels(screen, qRgb(0, 0, 0));
    return 1.0 - double(black) / double(area.width() * area.height());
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
    EXPECT_TRUE(
        WaitUntil([&] { return PreviewSeen(green) && CountPixels(XvfbServer::GrabRootWindow(), red) == 0; }, 10000))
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

// A program of the desktop's collection chosen by hand is previewed in the
// monitor picture: it draws into a window inside the preview frame, and the
// screen there shows its drawing, not the black of an empty preview.
TEST_F(InstalledScreensavers, TheCollectionsScreensaverDrawsItsPreview)
{
    ASSERT_NO_FATAL_FAILURE(UseTheCollection());
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", kGreynetic));
    XvfbServer x(1280, 800);
    ASSERT_NO_FATAL_FAILURE(StartSession(x));
    ASSERT_NO_FATAL_FAILURE(Keys(x, {"Right", "Right"}));

    ASSERT_TRUE(WaitUntil([] { return Running(kGreynetic).size() == 1; })) << "no preview runs";
    const RunningProcess preview = Running(kGreynetic).first();
    // The page may start its preview a moment before it is on the screen.
    ASSERT_TRUE(WaitUntil([&] { return StateOf(DrawnWindow(preview)).viewable; }, 10000))
        << preview.arguments.join(' ').toStdString();
    const WindowState window = StateOf(DrawnWindow(preview));
    EXPECT_EQ(window.onScreen.size(), QSize(152, 112));
    EXPECT_TRUE(WaitUntil([&] { return ColouredShare(window.onScreen) > 0.5; }, 10000))
        << "the preview stays black: " << ColouredShare(window.onScreen);

    // Another tab ends the preview, and its window goes.
    ASSERT_NO_FATAL_FAILURE(Keys(x, {"Left"}));
    EXPECT_TRUE(WaitUntil([] { return Running(kGreynetic).isEmpty(); }, 10000)) << "the preview still runs";
    EXPECT_TRUE(WaitUntil([&] { return !StateOf(DrawnWindow(preview)).exists; }, 10000));
}

// When the session is idle, the activation runs the screensaver: the
// product's own screensaver picking from the theme list (which leaves only
// one of the collection taking part), or a program of the collection chosen
// by hand. The collection's program draws over both monitors in a window of
// its own, and the user's input ends it and whatever ran it.
TEST_F(InstalledScreensavers, TheActivationRunsTheCollectionFullScreenUntilTheUserIsBack)
{
    ASSERT_NO_FATAL_FAILURE(UseTheCollection());
    struct Case
    {
        const char* name;
        bool themeList;
    };
    for (const Case& c : {Case{"theme-list mode", true}, Case{"chosen by hand", false}}) {
        SCOPED_TRACE(c.name);
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveTimeOut", "600"));
        ASSERT_TRUE(user.WriteString(kDesktopKey, "SCRNSAVE.EXE", c.themeList ? Program("Orvela.scr") : kGreynetic));
        if (c.themeList) {
            // The default list with every other program of the collection
            // taken out.
            QByteArray xml = "<?xml version=\"1.0\"?>\r\n<Screensavers>\r\n";
            for (const QString& file : QDir(kCollectionConfig).entryList({"*.xml"}, QDir::Files)) {
                const QString program = kCollectionPrograms + "/" + QFileInfo(file).completeBaseName();
                if (program != kGreynetic)
                    xml += "\t<ScreensaverPath>\r\n\t\t<DiskPath>" + program.toUtf8() +
                           "</DiskPath>\r\n\t</ScreensaverPath>\r\n";
            }
            xml += "</Screensavers>\r\n";
            const QString folder = m_env.DataHome() + "/Kestrune/Orvela/Screensaver Theme Lists/Orvela";
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile list(folder + "/DisabledScreensavers.xml");
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(xml);
        }

        XvfbServer x(1280, 800);
        ASSERT_TRUE(x.IsRunning());
        ASSERT_TRUE(x.AddMonitor("*LEFT", 640, 800, 0, 0, "screen"));
        ASSERT_TRUE(x.AddMonitor("RIGHT", 640, 800, 640, 0));
        QProcess activator;
        activator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        activator.start(Program("orvela-screensaver-activator"), {});
        ASSERT_TRUE(activator.waitForStarted());
        // The activator has taken the stored idle time over.
        ASSERT_TRUE(WaitUntil([&] {
            QString output;
            x.Run("xset", {"q"}, &output);
            return output.contains("timeout:  600");
        })) << "the activator did not come up";
        ASSERT_EQ(x.Run("xset", {"s", "activate"}), 0);

        ASSERT_TRUE(WaitUntil([] { return Running(kGreynetic).size() == 1; })) << "no screensaver runs";
        const RunningProcess saver = Running(kGreynetic).first();
        EXPECT_TRUE(WaitUntil([&] { return StateOf(DrawnWindow(saver)).viewable; }, 10000));
        const WindowState window = StateOf(DrawnWindow(saver));
        EXPECT_TRUE(window.viewable && window.overrideRedirect) << saver.arguments.join(' ').toStdString();
        EXPECT_EQ(window.onScreen, QRect(0, 0, 1280, 800));
        const QList<RunningProcess> launchers = Running(Program("Orvela.scr"));
        if (c.themeList) {
            // It runs in the group of the screensaver program that the
            // activation ends.
            ASSERT_EQ(launchers.size(), 1);
            EXPECT_EQ(saver.group, launchers.first().pid);
        }
        for (const QRect& monitor : {QRect(0, 0, 640, 800), QRect(640, 0, 640, 800)}) {
            EXPECT_TRUE(WaitUntil([&] { return ColouredShare(monitor) > 0.5; }, 10000))
                << "a monitor is not covered: " << monitor.x() << " " << ColouredShare(monitor);
        }

        ASSERT_EQ(x.Run("xdotool", {"mousemove", "10", "10"}), 0);
        ASSERT_EQ(x.Run("xdotool", {"mousemove", "300", "200"}), 0);
        const unsigned long idleAfterInput = ServerIdleMs();
        EXPECT_TRUE(WaitUntil([] { return Running(kGreynetic).isEmpty(); }, 10000))
            << "the screensaver runs on; idle " << idleAfterInput << " ms after the input";
        EXPECT_TRUE(WaitUntil([&] { return Running(Program("Orvela.scr")).isEmpty(); }, 10000));
        EXPECT_TRUE(WaitUntil([&] { return !StateOf(DrawnWindow(saver)).exists; }, 10000)) << "its window stays";
        activator.terminate();
        activator.waitForFinished(5000);
    }
}
