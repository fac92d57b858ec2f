// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "TestWait.h"
#include "XvfbServer.h"
#include "lib/ui/PZTrayIcon.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandRouter.h"

// The tray icon needs a real X server with a tray host, and the program on
// the xcb platform: the test starts Xvfb, then runs itself again on xcb as
// the "tray program", which starts trayer as its tray host and drives its
// icon with xdotool.

namespace {

constexpr const char* kChildVariable = "ORVELA_TRAY_TEST_CHILD";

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
    router.On(32058, [&] { ++shown; });
    CPZTrayIcon tray;
    tray.SetTarget(&router);
    ASSERT_TRUE(tray.Create(GreenIcon(), QStringLiteral("Orvela started"), QStringLiteral("Orvela")));
    tray.SetMenuDefaultItem(32058, false);
    ASSERT_TRUE(tray.ShowIcon());
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_TRUE(tray.TrayIcon()->isVisible());

    WId window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = TrayWindow()) != 0; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return Embedded(window); }, 10000)) << ParentOf(window).toStdString();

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
    EXPECT_EQ(CommandRouter::CommandId(menu->defaultAction()), 32058);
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
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.display());
    QProcess child;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrayIconChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
