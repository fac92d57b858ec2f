// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Notices of failures the user must know of: each cause told once while it
// lasts, told again once it was over, and always shown on the user-interface
// thread, never inside the caller's call (which may hold locks).
#include <gtest/gtest.h>

#include <thread>

#include <QStringList>
#include <QThread>

#include "platform/core/UserNotices.h"
#include "tests/support/TestWait.h"

namespace {

class UserNoticesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_previous = SetUserNoticeHandler([this](const QString& cause, const QString& text) {
            shown << cause + '|' + text;
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        });
        m_previousWithdrawer = SetUserNoticeWithdrawer([this](const QString& cause) {
            shown << "withdrawn " + cause;
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        });
    }
    void TearDown() override
    {
        for (const char* cause : {"disk", "desktop", "worker"})
            ResolveUserNotice(cause);
        SetUserNoticeHandler(m_previous);
        SetUserNoticeWithdrawer(m_previousWithdrawer);
    }

    QStringList shown;
    bool onUiThread = true;

  private:
    UserNoticeHandler m_previous;
    UserNoticeWithdrawer m_previousWithdrawer;
};

} // namespace

TEST_F(UserNoticesTest, EachCauseIsToldOnceUntilItIsOver)
{
    // A full disk at every scheduled change, a desktop that refuses once.
    for (int i = 0; i < 3; ++i)
        RaiseUserNotice("disk", QStringLiteral("full %1").arg(i));
    RaiseUserNotice("desktop", "refused");
    EXPECT_TRUE(shown.isEmpty()) << "shown inside the caller's call";
    ASSERT_EVENTUALLY(shown.size() == 2, 5000);
    EXPECT_EQ(shown, QStringList({"disk|full 0", "desktop|refused"}));

    // Room again, full again: told again, once.
    ResolveUserNotice("disk");
    RaiseUserNotice("disk", "full again");
    RaiseUserNotice("disk", "full again");
    RaiseUserNotice("desktop", "refused");
    ASSERT_EVENTUALLY(shown.size() == 3, 5000);
    QTest::qWait(50); // nothing more may come
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last(), "disk|full again");
}

TEST_F(UserNoticesTest, AWorkersNoticeIsShownOnTheUserInterfaceThread)
{
    std::thread worker([] { RaiseUserNotice("worker", "from a worker"); });
    worker.join();
    ASSERT_EVENTUALLY(shown.size() == 1, 5000);
    EXPECT_EQ(shown.first(), "worker|from a worker");
    EXPECT_TRUE(onUiThread);
}

TEST_F(UserNoticesTest, WithoutAHandlerNothingIsShownAndNothingBreaks)
{
    SetUserNoticeHandler({});
    RaiseUserNotice("disk", "nobody listens");
    QTest::qWait(20);
    EXPECT_TRUE(shown.isEmpty());
}

// A failure that did not happen after all (the desktop's program was late) is
// taken back where it still shows, after it was shown, also when both come
// from a worker at once; a cause not told has nothing to take back; a taken
// back cause is over and told again.
TEST_F(UserNoticesTest, AWithdrawnNoticeIsTakenBackAfterItWasShownAndToldAgainLater)
{
    std::thread worker([] {
        RaiseUserNotice("desktop", "not shown");
        WithdrawUserNotice("desktop");
        WithdrawUserNotice("disk");
    });
    worker.join();
    ASSERT_EVENTUALLY(shown.size() == 2, 5000);
    EXPECT_EQ(shown, QStringList({"desktop|not shown", "withdrawn desktop"}));
    EXPECT_TRUE(onUiThread);

    RaiseUserNotice("desktop", "not shown again");
    ASSERT_EVENTUALLY(shown.size() == 3, 5000);
    EXPECT_EQ(shown.last(), "desktop|not shown again");
    WithdrawUserNotice("desktop");
    WithdrawUserNotice("desktop");
    ASSERT_EVENTUALLY(shown.size() == 4, 5000);
    QTest::qWait(50); // nothing more may come
    EXPECT_EQ(shown.size(), 4);
}
