// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela program in a notification area on a private X server. On
// trayer (XEmbed): its icon is there with the start-up balloon pointing at
// it, a double click shows the main window, and Exit from the icon's menu
// ends the program and takes the icon away. On xfce4-panel's notification
// area (StatusNotifier): the panel shows Orvela's icon from the start, and
// the start-up balloon goes to the desktop's notification service. A panel
// that comes up after Orvela (the usual order at log-on) still gets the
// start message: by the icon once it is docked, or at once through the
// notification service.
#include <gtest/gtest.h>

#include <optional>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/TrayHost.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kSettingsKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 20000;

// Starts Orvela as a log-on starts it (/startup), on the test's X server and
// with the session bus at busAddress.
void StartAtLogOn(QProcess& program, const QString& busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, {"/startup"});
}

// True once the program answers on its instance socket: it answers from its
// event loop, which runs only after the start-up (the tray icon made).
bool AnswersItsInstanceSocket(const TestEnv& env)
{
    QLocalSocket socket;
    socket.connectToServer(env.RuntimeDir() + "/Orvela.instance");
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("CMainFrame_CheckAppValidity\n");
    socket.waitForBytesWritten(1000);
    return socket.waitForReadyRead(1000) && !socket.readAll().trimmed().isEmpty();
}

void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kDeadlineMs))
        process.kill();
    process.waitForFinished();
}

enum class LatePanel
{
    Trayer,              // an XEmbed tray, no notification service
    XfcePanel,           // xfce4-panel's notification area, no notification service
    XfcePanelAndService, // the same with a notification service on the bus
};

const char* LatePanelName(LatePanel panel)
{
    switch (panel) {
    case LatePanel::Trayer:
        return "Trayer";
    case LatePanel::XfcePanel:
        return "XfcePanel";
    case LatePanel::XfcePanelAndService:
        return "XfcePanelAndNotificationService";
    }
    return "";
}

void PrintTo(LatePanel panel, std::ostream* out)
{
    *out << LatePanelName(panel);
}

class OrvelaTrayLate : public ::testing::TestWithParam<LatePanel>
{
};

} // namespace

TEST(OrvelaTray, TheTrayIconShowsTheWindowAndItsMenuEndsTheProgram)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Settings", "NewVersionsCheckAuto", 0));
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Wallpapers", "Schedule", 0));
    XvfbServer x(1024, 768);
    ASSERT_TRUE(x.IsRunning());
    // A session bus with neither a StatusNotifier tray nor a notification
    // service: the balloon is Orvela's own.
    SessionBus bus(env.Root() + "/bus");
    ASSERT_TRUE(bus.IsRunning());

    QProcess tray;
    tray.start("trayer",
               {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "24"});
    ASSERT_TRUE(tray.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(WaitUntil(
        [&] {
            QString panels;
            x.Run("xdotool", {"search", "--name", "^panel$"}, &panels);
            return !panels.trimmed().isEmpty();
        },
        kDeadlineMs));

    QProcess program;
    StartAtLogOn(program, bus.Address());
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));

    ASSERT_TRUE(WaitUntil([&] { return TrayIconPosition(x).has_value(); }, kDeadlineMs)) << "no icon in the tray";
    EXPECT_EQ(x.ShownWindows("^Orvela$").size(), 0);

    // The start-up balloon opens just below the icon, across its middle; the
    // user clicks it away.
    std::optional<QRect> balloon;
    ASSERT_TRUE(WaitUntil([&] { return (balloon = ShownWindowArea(x, "^Orvela started$")).has_value(); }, kDeadlineMs))
        << "no balloon";
    const std::optional<QPoint> iconMiddle = TrayIconPosition(x);
    ASSERT_TRUE(iconMiddle.has_value());
    EXPECT_GE(iconMiddle->x(), balloon->left());
    EXPECT_LE(iconMiddle->x(), balloon->right());
    EXPECT_GT(balloon->top(), iconMiddle->y());
    EXPECT_LE(balloon->top(), iconMiddle->y() + 48);
    x.Run("xdotool",
          {"mousemove", QString::number(balloon->center().x()), QString::number(balloon->center().y()), "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return !ShownWindowArea(x, "^Orvela started$").has_value(); }, kDeadlineMs))
        << "a click did not close the balloon";
    // The user looks where the icon is before each click: the tray may still
    // be laying its icons out.
    const auto moveToIcon = [&] {
        const std::optional<QPoint> icon = TrayIconPosition(x);
        const QPoint at = icon.value_or(QPoint(0, 0));
        return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y())};
    };

    // A double click on the icon shows the main window. Clicks of a loaded
    // machine may come too slowly for a double click: the user tries again.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        x.Run("xdotool", moveToIcon() + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
        shown = WaitUntil([&] { return x.ShownWindows("^Orvela$").size() == 1; }, 5000);
    }
    EXPECT_TRUE(shown) << "the main window was not shown";

    // Exit is the last item of the icon's menu.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        const qsizetype windows = x.ShownWindowsOf(program.processId()).size();
        x.Run("xdotool", moveToIcon() + QStringList{"click", "3"});
        if (!WaitUntil([&] { return x.ShownWindowsOf(program.processId()).size() > windows; }, 5000))
            continue; // the menu did not open: the user clicks again
        x.Run("xdotool", {"key", "Up"});
        x.Run("xdotool", {"key", "Return"});
        ended = program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(TrayIconPosition(x).has_value());

    tray.terminate();
    if (!tray.waitForFinished(5000))
        tray.kill();
}

TEST(OrvelaTray, OnAStatusNotifierTrayTheIconIsOrvelasFromTheStart)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Settings", "NewVersionsCheckAuto", 0));
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Wallpapers", "Schedule", 0));
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    const QImage orvelaIcon = LoadResIcon(IDR_MAINFRAME);
    ASSERT_FALSE(orvelaIcon.isNull());
    XvfbServer x(800, 600);
    ASSERT_TRUE(x.IsRunning());
    SessionBus bus(env.Root() + "/bus", {"org.xfce.Xfconf.service"});
    ASSERT_TRUE(bus.IsRunning());
    RecordingNotifications notifications(bus.Address());
    ASSERT_TRUE(notifications.IsRegistered());

    ASSERT_TRUE(WriteXfcePanelSettings(env.ConfigHome()));
    QProcess panel;
    StartXfcePanel(panel, bus.Address());
    ASSERT_TRUE(panel.waitForStarted(kDeadlineMs));
    QDBusConnection watcher = QDBusConnection::connectToBus(bus.Address(), "orvela-tray-test");
    ASSERT_TRUE(WaitUntil([&] {
        return watcher.interface()->isServiceRegistered("org.kde.StatusNotifierWatcher").value();
    })) << "xfce4-panel's notification area did not come up";
    // The panel before the icon comes: the notification area is at its
    // right end.
    const QRect trayArea(800 - 96, 0, 96, 40);
    const double emptyDifference = IconDifference(XvfbServer::GrabRootWindow(), orvelaIcon, trayArea);

    QProcess program;
    StartAtLogOn(program, bus.Address());
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));

    // Orvela's icon shows in the panel within moments (not the information
    // icon for the balloon's 30 s).
    double difference = 255;
    EXPECT_TRUE(WaitUntil(
        [&] { return (difference = IconDifference(XvfbServer::GrabRootWindow(), orvelaIcon, trayArea)) < 8; }, 10000))
        << "the panel does not show Orvela's icon: mean difference " << difference
        << " (an empty panel: " << emptyDifference << ")";
    ASSERT_TRUE(WaitUntil([&] { return notifications.shown.size() == 1; }, kDeadlineMs)) << "no notification";
    EXPECT_EQ(notifications.shown.first().appName, QStringLiteral("Orvela"));
    EXPECT_EQ(notifications.shown.first().summary, QStringLiteral("Orvela"));
    EXPECT_EQ(notifications.shown.first().body, QStringLiteral("Orvela started"));
    EXPECT_EQ(notifications.shown.first().timeout, 30000);
    EXPECT_FALSE(ShownWindowArea(x, "^Orvela started$").has_value()) << "a balloon besides the notification";

    program.terminate();
    if (!program.waitForFinished(kDeadlineMs))
        program.kill();
    panel.terminate();
    if (!panel.waitForFinished(kDeadlineMs))
        panel.kill();
    QDBusConnection::disconnectFromBus("orvela-tray-test");
}

// At log-on the panel often starts a few seconds after the programs of the
// session: Orvela has made its icon (and found no tray) before the panel
// comes. The start message still reaches the user: through the notification
// service at once where one runs, else in a balloon next to the icon once the
// panel has taken it in.
TEST_P(OrvelaTrayLate, TheStartMessageReachesTheUserWhenThePanelComesLate)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Settings", "NewVersionsCheckAuto", 0));
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Wallpapers", "Schedule", 0));
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    const QImage orvelaIcon = LoadResIcon(IDR_MAINFRAME);
    ASSERT_FALSE(orvelaIcon.isNull());
    XvfbServer x(800, 600);
    ASSERT_TRUE(x.IsRunning());
    const bool xfce = GetParam() != LatePanel::Trayer;
    SessionBus bus(env.Root() + "/bus", xfce ? QStringList{"org.xfce.Xfconf.service"} : QStringList{});
    ASSERT_TRUE(bus.IsRunning());
    std::optional<RecordingNotifications> notifications;
    if (GetParam() == LatePanel::XfcePanelAndService) {
        notifications.emplace(bus.Address());
        ASSERT_TRUE(notifications->IsRegistered());
    }

    QProcess program;
    StartAtLogOn(program, bus.Address());
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(WaitUntil([&] { return AnswersItsInstanceSocket(env); }, kDeadlineMs)) << "Orvela did not start";
    if (notifications) {
        // The service shows the message at once; no tray is needed for it.
        ASSERT_TRUE(WaitUntil([&] { return notifications->shown.size() == 1; }, kDeadlineMs)) << "no notification";
        EXPECT_EQ(notifications->shown.first().summary, QStringLiteral("Orvela"));
        EXPECT_EQ(notifications->shown.first().body, QStringLiteral("Orvela started"));
    }

    // Now the panel comes up.
    QProcess panel;
    QRect trayArea;
    if (xfce) {
        ASSERT_TRUE(WriteXfcePanelSettings(env.ConfigHome()));
        StartXfcePanel(panel, bus.Address());
        trayArea = QRect(800 - 96, 0, 96, 40); // the notification area at the panel's right end
    } else {
        panel.start("trayer",
                    {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "24"});
    }
    ASSERT_TRUE(panel.waitForStarted(kDeadlineMs));

    // Orvela's icon goes into it.
    std::optional<QRect> icon;
    if (xfce) {
        double difference = 255;
        EXPECT_TRUE(WaitUntil(
            [&] { return (difference = IconDifference(XvfbServer::GrabRootWindow(), orvelaIcon, trayArea)) < 8; },
            kDeadlineMs))
            << "the panel does not show Orvela's icon: mean difference " << difference;
        icon = trayArea;
    } else {
        std::optional<QPoint> middle;
        EXPECT_TRUE(WaitUntil([&] { return (middle = TrayIconPosition(x)).has_value(); }, kDeadlineMs))
            << "no icon in the tray";
        if (middle)
            icon = QRect(*middle, QSize(1, 1));
    }

    if (notifications) {
        // Told once: the icon's arrival brings no second message.
        EXPECT_FALSE(WaitUntil([&] { return ShownWindowArea(x, "^Orvela started$").has_value(); }, 3000))
            << "a balloon besides the notification";
        EXPECT_EQ(notifications->shown.size(), 1);
    } else {
        // The balloon opens next to the icon, below the panel at the top,
        // and follows it while the tray still lays its icons out.
        std::optional<QRect> balloon;
        ASSERT_TRUE(
            WaitUntil([&] { return (balloon = ShownWindowArea(x, "^Orvela started$")).has_value(); }, kDeadlineMs))
            << "no balloon once the panel had taken the icon in";
        ASSERT_TRUE(icon.has_value());
        const auto byIcon = [&] {
            balloon = ShownWindowArea(x, "^Orvela started$");
            if (!xfce) {
                if (const std::optional<QPoint> middle = TrayIconPosition(x))
                    icon = QRect(*middle, QSize(1, 1));
            }
            return balloon && balloon->left() <= icon->right() && balloon->right() >= icon->left() &&
                   balloon->top() > icon->top() && balloon->top() <= icon->bottom() + 48;
        };
        EXPECT_TRUE(WaitUntil(byIcon, 3000))
            << "the balloon is not by the icon: balloon at " << (balloon ? balloon->left() : -1) << ","
            << (balloon ? balloon->top() : -1) << ", icon at " << icon->left() << "," << icon->top();
    }

    StopProcess(program);
    StopProcess(panel);
}

INSTANTIATE_TEST_SUITE_P(Panels, OrvelaTrayLate,
                         ::testing::Values(LatePanel::Trayer, LatePanel::XfcePanel, LatePanel::XfcePanelAndService),
                         [](const ::testing::TestParamInfo<LatePanel>& param) { return LatePanelName(param.param); });
