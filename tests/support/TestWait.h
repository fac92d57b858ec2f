// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Waits, serving events, until a condition holds or the time runs out, and
// reports a condition that never held as a GoogleTest failure. (Qt's QTRY_
// macros report to Qt Test's own log, which a GoogleTest program never reads.)
#define EXPECT_EVENTUALLY(condition, timeoutMs)                                                                        \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "never true: " #condition
#define ASSERT_EVENTUALLY(condition, timeoutMs)                                                                        \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "never true: " #condition

// The same wait for a test that uses the answer itself (to try a user's
// action again, or to report with its own message): true when the condition
// held within the time (by default the 20 s that a loaded machine may need to
// start a program).
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return bool(condition()); }, timeoutMs);
}
