// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The main() of the user-interface test programs: a private environment for
// the whole run (so that nothing reaches the real home folder, hives or
// desktop) and a QApplication on the platform that ctest chose (offscreen by
// default). The layers without widgets use TestMainWidgetFree.cpp.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/TestEnv.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv processEnv;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
