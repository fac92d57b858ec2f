// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The Farlo program run as the uninstaller runs it: the lines that end it
// before any dialog.
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/TestEnv.h"

namespace {

int RunFarlo(const QStringList& arguments)
{
    QProcess farlo;
    farlo.start(QStringLiteral(ORVELA_INSTALL_TREE "/Farlo"), arguments);
    if (!farlo.waitForFinished(30000)) {
        farlo.kill();
        farlo.waitForFinished();
        return -1;
    }
    return farlo.exitCode();
}

TEST(FarloProgram, EndsSilentlyWithoutADescriptionPath)
{
    TestEnv env;
    EXPECT_EQ(RunFarlo({"/udescfilepath"}), 0);
    EXPECT_EQ(RunFarlo({}), 0);
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

TEST(FarloProgram, AMissingDescriptionIsReportedInEnglish)
{
    TestEnv env;
    EXPECT_EQ(RunFarlo({"/UDescFilePath", env.Root() + "/no such file.xml"}), 0);
    EXPECT_EQ(env.MessageBoxLines(),
              QStringList({"Farlo|error|The Farlo utility could not find the uninstall description file."}));
}

} // namespace
