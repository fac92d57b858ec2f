// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Waits, serving events, until a condition holds or the time runs out, and
// reports a condition that never held as a GoogleTest failure. (Qt's QTRY_
// macros report to Qt Test's own log, which a GoogleTest program never reads.)
#define EXPECT_EVENTUALLY(condition, timeoutMs) \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "never true: " #condition
#define ASSERT_EVENTUALLY(condition, timeoutMs) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "never true: " #condition
