// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A message of the tray icon that is taken back (a failure that did not
// happen after all) goes where it still shows: from our own balloon, and
// from the desktop's notifications, also before the service has answered.
#include <gtest/gtest.h>

#include <memory>

#include <QLabel>
#include <QStringList>
#include <QSystemTrayIcon>

#include "lib/ui/PZTrayIcon.h"
#include "platform/ui/BalloonTip.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

// A message taken back leaves our balloon with the other messages it
// joined; the last one taken back closes it. A key never shown takes
// nothing back.
TEST(TrayMessages, AMessageTakenBackLeavesOurBalloonWithTheOthers)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray is present";
    TestEnv env;
    // No session bus: no notification service.
    env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + env.Root() + "/no-bus");
    CPZTrayIcon tray;
    EXPECT_FALSE(tray.Create(QIcon()));
    const auto shownText = [&tray] {
        QStringList texts;
        if (tray.ShownBalloon()) {
            for (const QLabel* label : tray.ShownBalloon()->findChildren<QLabel*>())
                texts << label->text();
        }
        return texts.join('\n');
    };
    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The wallpaper was not shown."), "wallpaper-shown");
    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The settings could not be saved."), "settings-save");
    ASSERT_EVENTUALLY(shownText().contains("The settings could not be saved."), 5000);
    ASSERT_TRUE(shownText().contains("The wallpaper was not shown.")) << shownText().toStdString();

    tray.WithdrawMessage("nothing-told");
    tray.WithdrawMessage("wallpaper-shown");
    ASSERT_EVENTUALLY(!shownText().contains("The wallpaper was not shown."), 5000);
    EXPECT_TRUE(shownText().contains("The settings could not be saved.")) << shownText().toStdString();
    tray.WithdrawMessage("settings-save");
    EXPECT_EVENTUALLY(!tray.ShownBalloon(), 5000);
}

// The desktop's notification service closes a message taken back, by the
// id it gave it, also one taken back before the service answered; a
// message without a key, and one still wanted, stay.
TEST(TrayMessages, ANotificationTakenBackIsClosedByTheService)
{
    TestEnv env;
    SessionBus bus(env.Root() + "/bus");
    ASSERT_TRUE(bus.IsRunning());
    env.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    RecordingNotifications notifications(bus.Address());
    ASSERT_TRUE(notifications.IsRegistered());
    CPZTrayIcon tray;
    tray.Create(QIcon());

    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("Started."));
    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The wallpaper was not shown."), "wallpaper-shown");
    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The settings could not be saved."), "settings-save");
    ASSERT_EVENTUALLY(notifications.shown.size() == 3, 5000);
    tray.WithdrawMessage("wallpaper-shown");
    ASSERT_EVENTUALLY(!notifications.closed.isEmpty(), 5000);
    EXPECT_EQ(notifications.shown[int(notifications.closed[0]) - 1].body, "The wallpaper was not shown.");

    // Taken back at once, before the service could answer.
    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The wallpaper was not shown."), "wallpaper-shown");
    tray.WithdrawMessage("wallpaper-shown");
    ASSERT_EVENTUALLY(notifications.closed.size() == 2, 5000);
    EXPECT_EQ(notifications.closed[1], 4U);
    QTest::qWait(50); // nothing more may come
    EXPECT_EQ(notifications.closed.size(), 2);
    EXPECT_EQ(notifications.shown.size(), 4);
}

} // namespace
