// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The idle time that the Screensavers page shows, read from a private X
// server: a new user, who has stored none, sees the time after which the
// session blanks the screen (the server's screensaver time-out), not the
// page's minimum; a stored idle time still wins.
#include <gtest/gtest.h>

#include <memory>

#include <QLineEdit>

#include "OrvelaResourceIds.h"
#include "app/pages/PropPageScreensaversDialog.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/system/ProcessStarter.h"
#include "platform/ui/MessageBox.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// The wait edit of a fresh Screensavers page.
QString ShownWaitMinutes(CScreensaverManager& screensavers)
{
    CPropPageScreensaversDialog page(screensavers);
    page.show();
    auto* edit = page.Item<QLineEdit>(IDC_WAIT_MINUTES);
    return edit ? edit->text() : QStringLiteral("(no wait edit)");
}

} // namespace

TEST(ScreensaverIdleTime, ANewUserSeesTheTimeAfterWhichTheSessionBlanks)
{
    TestEnv env;
    XvfbServer server(64, 48);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    SetAppTitle(QStringLiteral("Orvela"));
    const std::shared_ptr<IProcessStarter> previous = SetCurrentProcessStarter(std::make_shared<FakeProcessStarter>());
    CScreensaverManager screensavers;
    screensavers.SetDataFolder(GetDataFolder());
    screensavers.SetActiveThemeListName(QStringLiteral("Orvela"));
    RegistryStore user(RegistryHive::CurrentUser);

    const struct
    {
        const char* name;
        int serverSeconds;
        const char* stored; // null: no ScreenSaveTimeOut
        const char* shown;
    } cases[] = {
        {"the server's default", 600, nullptr, "10"},
        {"the session's own time-out", 900, nullptr, "15"},
        {"a stored idle time", 600, "300", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user.DeleteKey(kDesktopKey);
        if (c.stored) {
            ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveTimeOut", c.stored));
        }
        ASSERT_EQ(server.Run("xset", {"s", QString::number(c.serverSeconds)}), 0);
        EXPECT_EQ(ShownWaitMinutes(screensavers).toStdString(), c.shown);
        // Opening the page stores nothing, and leaves the session as it was.
        EXPECT_EQ(user.ReadString(kDesktopKey, "ScreenSaveTimeOut").value_or("(none)").toStdString(),
                  c.stored ? c.stored : "(none)");
    }
    SetCurrentProcessStarter(previous);
}
