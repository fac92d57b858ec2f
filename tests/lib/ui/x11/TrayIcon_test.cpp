// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "tests/support/RecordingNotifications.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/TrayHost.h"
#include "UiSampleResourceIds.h"
#include "lib/ui/PZTrayIcon.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandRouter.h"
#include "tests/support/XvfbServer.h"

// The tray icon needs a real X server with a tray host, and the program on
// the xcb platform: the test starts Xvfb (and a session bus of its own), then
// runs itself again on xcb as the "tray program", which drives its icon with
// xdotool. Two kinds of tray: trayer (XEmbed: the icon is a window of the
// program, taken into the tray's) and xfce4-panel's notification area
// (StatusNotifier: the panel draws the icon that the program describes over
// D-Bus).

namespace {

constexpr const char* kChildVariable = "ORVELA_TRAY_TEST_CHILD";
// How the StatusNotifier child expects its balloon: "own" (no notification
// service: a balloon window of the program) or "service" (a notification).
constexpr const char* kBalloonVariable = "ORVELA_TRAY_TEST_BALLOON";
constexpr QRgb kIconColour = 0xff008000; // Qt::darkGreen

int Xdotool(const QStringList& args, QString* output = nullptr)
{
    // xdotool hands its clicks to the X server and ends; the events reach us
    // afterwards, so waiting for it without serving our events is fine.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A tray host at the top right of the screen.
void StartTrayer(QProcess& trayer)
{
    trayer.start(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                  QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                  QStringLiteral("200"), QStringLiteral("--height"), QStringLiteral("24")});
    trayer.waitForStarted();
}

void StopTrayer(QProcess& trayer)
{
    trayer.terminate();
    if (!trayer.waitForFinished(3000)) {
        trayer.kill();
        trayer.waitForFinished();
    }
}

// The X parent of a window (the tray host's socket once the icon is taken in).
QString ParentOf(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), QString::number(window)});
    p.waitForFinished(10000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const int at = out.indexOf(QLatin1String("Parent window id: "));
    return at < 0 ? QString() : out.mid(at + 18).section(QLatin1Char('\n'), 0, 0);
}

bool Embedded(WId window)
{
    const QString parent = ParentOf(window);
    return !parent.isEmpty() && !parent.contains(QLatin1String("root window"));
}

QIcon GreenIcon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

// The balloon on the screen: a shown tool-tip window of the program.
QWidget* ShownBalloon()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::ToolTip)
            return widget;
    }
    return nullptr;
}

// The texts the balloon shows.
QStringList BalloonTexts(const QWidget* balloon)
{
    QStringList texts;
    for (const QLabel* label : balloon->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// A balloon that the user sees as the icon's: next to it (touching, or a
// little apart), on the level of the icon's middle, not over it.
::testing::AssertionResult PointsAt(const QRect& balloon, const QRect& icon)
{
    const int gap = balloon.top() > icon.bottom()   ? balloon.top() - icon.bottom()
                    : balloon.bottom() < icon.top() ? icon.top() - balloon.bottom()
                                                    : -1;
    if (gap < 0 || gap > 48 || icon.center().x() < balloon.left() || icon.center().x() > balloon.right())
        return ::testing::AssertionFailure() << "balloon at " << balloon.x() << "," << balloon.y() << " "
                                             << balloon.width() << "x" << balloon.height() << ", icon at " << icon.x()
                                             << "," << icon.y() << " " << icon.width() << "x" << icon.height();
    return ::testing::AssertionSuccess();
}

// The tray icon's own X window: the visible top-level window that Qt made for it.
WId TrayWindow()
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->isVisible() && window->width() > 0 && window->width() <= 64)
            return window->winId();
    }
    return 0;
}

TEST(TrayIconChild, IconMenuAndDoubleClick)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by TrayIcon.ShowsMenuAndPostsDefaultCommandOnce";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(InitResources(QStringLiteral("UiSample")));
    QProcess trayer;
    StartTrayer(trayer);
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));

    CommandRouter router;
    int shown = 0;
    router.On(ID_SHOW_MAIN_WINDOW, [&] { ++shown; });
    CPZTrayIcon tray;
    tray.SetTarget(&router);
    ASSERT_TRUE(tray.Create(GreenIcon(), QStringLiteral("Orvela started"), QStringLiteral("Orvela")));
    tray.SetMenuDefaultItem(ID_SHOW_MAIN_WINDOW, false);
    ASSERT_TRUE(tray.ShowIcon());
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_TRUE(tray.TrayIcon()->isVisible());

    WId window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = TrayWindow()) != 0; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return Embedded(window); }, 10000)) << ParentOf(window).toStdString();

    // The start-up balloon shows its texts next to the icon, once the tray
    // has laid the icon out; a click on it takes it away.
    std::optional<QRect> icon;
    ASSERT_TRUE(WaitUntil(
        [&] { return (icon = XvfbServer::WindowArea(QString::number(window))) && icon->width() >= 8; }, 10000));
    ASSERT_EVENTUALLY(ShownBalloon(), 10000);
    ASSERT_EVENTUALLY(PointsAt(ShownBalloon()->frameGeometry(), *XvfbServer::WindowArea(QString::number(window))),
                      10000);
    EXPECT_TRUE(BalloonTexts(ShownBalloon()).contains(QStringLiteral("Orvela started")));
    EXPECT_TRUE(BalloonTexts(ShownBalloon()).contains(QStringLiteral("Orvela")));
    const QPoint balloonMiddle = ShownBalloon()->frameGeometry().center();
    ASSERT_EQ(Xdotool({QStringLiteral("mousemove"), QString::number(balloonMiddle.x()),
                       QString::number(balloonMiddle.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);
    EXPECT_EVENTUALLY(!ShownBalloon(), 10000);

    // A right click opens the tray menu with its default item. (The first
    // click may come before the tray host has finished taking the icon in.)
    QSignalSpy menus(&tray, &CPZTrayIcon::menuShown);
    QString clickOutput;
    for (int attempt = 0; attempt < 5 && menus.isEmpty(); ++attempt) {
        window = TrayWindow();
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QStringLiteral("6"),
                 QStringLiteral("6"), QStringLiteral("click"), QStringLiteral("3")},
                &clickOutput);
        WaitUntil([&] { return !menus.isEmpty(); }, 2000);
    }
    ASSERT_TRUE(
        WaitUntil([&] { return menus.size() == 1 && tray.ShownMenu() && tray.ShownMenu()->isVisible(); }, 10000));
    QMenu* menu = tray.ShownMenu();
    ASSERT_TRUE(menu->defaultAction());
    EXPECT_EQ(CommandRouter::CommandId(menu->defaultAction()), ID_SHOW_MAIN_WINDOW);
    menu->close();
    ASSERT_TRUE(WaitUntil([&] { return !tray.ShownMenu(); }, 10000));
    EXPECT_EQ(shown, 0);

    // A double click posts the default command, once.
    ASSERT_EQ(Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                       QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("click"), QStringLiteral("--repeat"),
                       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}),
              0);
    ASSERT_TRUE(WaitUntil([&] { return shown > 0; }, 10000));
    QTest::qWait(600); // time for a second, wrong, command to arrive: none may
    EXPECT_EQ(shown, 1);

    // The tray host starts again (as after a crash of the desktop's panel):
    // the icon comes back by itself and answers as before.
    StopTrayer(trayer);
    StartTrayer(trayer);
    ASSERT_TRUE(WaitUntil([&] { return (window = TrayWindow()) != 0 && Embedded(window); }, 15000));
    for (int attempt = 0; attempt < 5 && shown == 1; ++attempt) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QStringLiteral("6"),
                 QStringLiteral("6"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
        WaitUntil([&] { return shown > 1; }, 2000);
    }
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(tray.IsHidden());

    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_TRUE(tray.IsRemoved());
    StopTrayer(trayer);
}

TEST(TrayIcon, ShowsMenuAndPostsDefaultCommandOnce)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    TestEnv testEnv;
    XvfbServer server;
    ASSERT_TRUE(server.IsRunning());
    // A session bus without a StatusNotifier host or notification service,
    // as on a desktop with only an XEmbed tray.
    SessionBus bus(testEnv.Root() + QStringLiteral("/bus"));
    ASSERT_TRUE(bus.IsRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.DisplayName());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    QProcess child;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrayIconChild.IconMenuAndDoubleClick")});
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(TrayIconChild, StatusNotifierIconAndBalloon)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by Notifiers/TrayIconOnStatusNotifier.*";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));
    const bool ownBalloon = qEnvironmentVariable(kBalloonVariable) == QLatin1String("own");

    CPZTrayIcon tray;
    ASSERT_TRUE(tray.Create(GreenIcon(), QStringLiteral("Orvela started"), QStringLiteral("Orvela")));
    tray.SetMenuDefaultItem(ID_SHOW_MAIN_WINDOW, false);
    ASSERT_TRUE(tray.ShowIcon());

    // The panel shows the program's icon (not the information icon) while
    // the balloon is up.
    std::optional<QRect> icon;
    const QRect panelArea(0, 0, XvfbServer::GrabRootWindow().width(), 64);
    EXPECT_TRUE(WaitUntil(
        [&] { return (icon = ColourBox(XvfbServer::GrabRootWindow(), kIconColour, panelArea)).has_value(); }, 10000))
        << "the tray does not show the program's icon";

    if (ownBalloon) {
        ASSERT_EVENTUALLY(ShownBalloon(), 10000);
        EXPECT_TRUE(BalloonTexts(ShownBalloon()).contains(QStringLiteral("Orvela started")));
        if (icon) {
            EXPECT_TRUE(PointsAt(ShownBalloon()->frameGeometry(), *icon));
        }
    } else {
        // The notification service shows it (the parent checks what it got):
        // no balloon of our own.
        EXPECT_FALSE(ShownBalloon());
    }
}

enum class Notifier
{
    None,      // no notification service on the bus
    Recording, // one that records what it is asked to show
    Refusing,  // one that answers every message with an error
    Daemon,    // Debian's notification-daemon
};

const char* NotifierName(Notifier notifier)
{
    switch (notifier) {
    case Notifier::None:
        return "NoNotificationService";
    case Notifier::Recording:
        return "NotificationService";
    case Notifier::Refusing:
        return "RefusingNotificationService";
    case Notifier::Daemon:
        return "NotificationDaemon";
    }
    return "";
}

void PrintTo(Notifier notifier, std::ostream* out)
{
    *out << NotifierName(notifier);
}

class TrayIconOnStatusNotifier : public ::testing::TestWithParam<Notifier>
{
};

TEST_P(TrayIconOnStatusNotifier, ShowsTheIconFromTheStartAndTheBalloon)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    TestEnv testEnv;
    XvfbServer server(800, 600);
    ASSERT_TRUE(server.IsRunning());
    SessionBus bus(testEnv.Root() + QStringLiteral("/bus"), {QStringLiteral("org.xfce.Xfconf.service")});
    ASSERT_TRUE(bus.IsRunning());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("tray-test"));
    ASSERT_TRUE(connection.isConnected());

    std::optional<RecordingNotifications> recording;
    QProcess daemon;
    if (GetParam() == Notifier::Recording || GetParam() == Notifier::Refusing) {
        recording.emplace(bus.Address(), GetParam() == Notifier::Refusing);
        ASSERT_TRUE(recording->IsRegistered());
    } else if (GetParam() == Notifier::Daemon) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        daemon.setProcessEnvironment(environment);
        daemon.start(QStringLiteral("/usr/lib/notification-daemon/notification-daemon"), {});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        ASSERT_TRUE(WaitUntil([&] {
            return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
        }));
    }

    ASSERT_TRUE(WriteXfcePanelSettings(testEnv.ConfigHome()));
    QProcess panel;
    StartXfcePanel(panel, bus.Address());
    ASSERT_TRUE(panel.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] {
        return connection.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
    })) << "xfce4-panel's notification area did not come up";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.DisplayName());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QString::fromLatin1(kBalloonVariable), GetParam() == Notifier::None || GetParam() == Notifier::Refusing
                                                          ? QStringLiteral("own")
                                                          : QStringLiteral("service"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrayIconChild.StatusNotifierIconAndBalloon")});
    // Serve the recording service's calls while the child runs.
    const bool finished = WaitUntil([&] { return child.state() == QProcess::NotRunning; }, 120000);
    if (!finished)
        child.kill();
    child.waitForFinished();
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();

    if (GetParam() == Notifier::Recording) {
        ASSERT_EQ(recording->shown.size(), 1);
        const RecordingNotifications::Shown& shown = recording->shown.first();
        EXPECT_EQ(shown.summary, QStringLiteral("Orvela"));
        EXPECT_EQ(shown.body, QStringLiteral("Orvela started"));
        EXPECT_EQ(shown.appIcon, QStringLiteral("dialog-information"));
        EXPECT_EQ(shown.timeout, 30000);
    } else if (GetParam() == Notifier::Daemon) {
        // The daemon shows the notification in a window of its own.
        EXPECT_TRUE(WaitUntil([&] { return !server.ShownWindowsOf(daemon.processId()).isEmpty(); }, 10000))
            << "the notification daemon shows no notification";
    }

    panel.terminate();
    if (!panel.waitForFinished(5000))
        panel.kill();
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        if (!daemon.waitForFinished(5000))
            daemon.kill();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-test"));
}

INSTANTIATE_TEST_SUITE_P(Notifiers, TrayIconOnStatusNotifier,
                         ::testing::Values(Notifier::None, Notifier::Recording, Notifier::Refusing, Notifier::Daemon),
                         [](const ::testing::TestParamInfo<Notifier>& param) { return NotifierName(param.param); });

} // namespace
