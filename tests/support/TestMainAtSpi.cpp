// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The main() of the test programs that read their own windows as a screen
// reader does: a private environment, an X server and an accessibility bus of
// the run's own, all in place before the QApplication (Qt's bridge to the
// bus works on X11 only and keeps the first session bus it finds).
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/AccessibilityBus.h"
#include "tests/support/TestEnv.h"
#include "tests/support/XvfbServer.h"

int main(int argc, char** argv)
{
    TestEnv processEnv;
    XvfbServer x(1920, 1080);
    if (!x.IsRunning()) {
        fprintf(stderr, "no X server for the accessibility tests\n");
        return 1;
    }
    AccessibilityBus bus(processEnv.Root() + QStringLiteral("/bus"));
    if (!bus.IsRunning()) {
        fprintf(stderr, "no accessibility bus (at-spi2-core)\n");
        return 1;
    }
    processEnv.Set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
