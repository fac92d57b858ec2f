// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Reading text values through an opened registry key.
#include <gtest/gtest.h>

#include "lib/PZRegistryManager.h"
#include "tests/support/TestEnv.h"

TEST(PZRegistryManager, ReadsTextValuesOfTheOpenedKeyOnly)
{
    TestEnv env;
    RegistryStore machine(RegistryHive::LocalMachine);
    const QString longPath = "/opt/" + QString("x").repeated(300);
    ASSERT_TRUE(machine.WriteString("Software\\Kestrune\\Orvela", "InstallDir", longPath));
    ASSERT_TRUE(machine.WriteDword("Software\\Kestrune\\Orvela", "Build", 7));

    CPZRegistryManager reg;
    QString value = "stale";
    EXPECT_FALSE(reg.ReadString("InstallDir", value)); // no key opened
    EXPECT_EQ(value, "");

    EXPECT_FALSE(reg.OpenKey(RegistryHive::LocalMachine, "Software\\Kestrune\\Missing"));
    EXPECT_FALSE(reg.ReadString("InstallDir", value));

    ASSERT_TRUE(reg.OpenKey(RegistryHive::LocalMachine, "software\\KESTRUNE\\orvela"));
    EXPECT_TRUE(reg.ReadString("installdir", value));
    EXPECT_EQ(value, longPath);                   // long paths read whole
    EXPECT_FALSE(reg.ReadString("Build", value)); // a number is not text
    EXPECT_EQ(value, "");
    EXPECT_FALSE(reg.ReadString("Missing", value));

    // The user's hive is another hive.
    CPZRegistryManager user;
    EXPECT_FALSE(user.OpenKey(RegistryHive::CurrentUser, "Software\\Kestrune\\Orvela"));

    reg.CloseKey();
    EXPECT_FALSE(reg.ReadString("InstallDir", value));
}
