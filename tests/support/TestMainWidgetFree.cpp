// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The main() of the test programs of the layers without widgets (platform
// core, image, system and resources, the class library, the engine): the same
// private environment as TestMain.cpp, with a QGuiApplication (fonts and
// images need one; widgets are not linked).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/TestEnv.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv processEnv;
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
