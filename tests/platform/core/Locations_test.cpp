// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Where the product finds its files: defaults, environment overrides, and a
// path join that never leaves its folder.
#include <gtest/gtest.h>

#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"

// The join works on text alone. Slashes at the start of the name are dropped, so "/a" and
// "//etc/x" give "/a/etc/x", and ".." is not resolved. An empty folder gives an empty result
// whatever the name is, so a folder that is not known never turns into a path at the root.
TEST(JoinPath, JoinsAsTextInsideTheFolder)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* joined;
    };
    constexpr Case cases[] = {
        {"/a", "b", "/a/b"},       {"/a/", "b", "/a/b"},      {"/a", "/etc", "/a/etc"}, {"/a", "//etc/x", "/a/etc/x"},
        {"/", "etc", "/etc"},      {"", "etc", ""},           {"", "/etc", ""},         {"/a", "", "/a"},
        {"rel", "b c", "rel/b c"}, {"/a", "../b", "/a/../b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(JoinPath(QString(c.folder), QString(c.name)), c.joined);
    }
    EXPECT_EQ(JoinPath({"/data", "Kestrune", "Orvela"}), "/data/Kestrune/Orvela");
    // An empty first part empties the whole result; skipping it would give "/Kestrune/Orvela" or a
    // relative path instead.
    EXPECT_EQ(JoinPath({"", "Kestrune", "Orvela"}), "");
}

TEST(Locations, EnvironmentOverridesWin)
{
    TestEnv env;
    EXPECT_EQ(Locations::UserHivePath(), env.UserHive());
    EXPECT_EQ(Locations::MachineHivePath(), env.MachineHive());
    EXPECT_EQ(Locations::UserAppDataFolder(), env.DataHome());
    EXPECT_EQ(Locations::CommonAppDataFolder(), env.CommonAppData());
    EXPECT_EQ(Locations::WindowsFolder(), env.WindowsDir());
    EXPECT_EQ(Locations::SystemFolder(), env.SystemDir());
    EXPECT_EQ(Locations::DesktopFolder(), env.Home() + "/Desktop");
    EXPECT_EQ(Locations::HomeFolder(), env.Home());
}

TEST(Locations, DefaultsFollowXdgAndTheInstallFolder)
{
    TestEnv env;
    // With a null value for each override, the lookups below have to fall back to their defaults.
    for (const char* name : {"ORVELA_USER_HIVE", "ORVELA_MACHINE_HIVE", "ORVELA_COMMON_APPDATA", "ORVELA_WINDOWS_DIR",
                             "ORVELA_SYSTEM_DIR", "XDG_DESKTOP_DIR"})
        env.Set(name, QString());
    // XDG_CONFIG_HOME still holds at this point; only once it is cleared too does the path fall
    // back to ".config" in the home folder.
    EXPECT_EQ(Locations::UserHivePath(), env.ConfigHome() + "/Kestrune/HKEY_CURRENT_USER.reg");
    env.Set("XDG_CONFIG_HOME", QString());
    EXPECT_EQ(Locations::UserHivePath(), env.Home() + "/.config/Kestrune/HKEY_CURRENT_USER.reg");
    // Of a list separated by colons the first folder is taken.
    env.Set("XDG_CONFIG_DIRS", env.Root() + "/first:" + env.Root() + "/second");
    EXPECT_EQ(Locations::MachineHivePath(), env.Root() + "/first/Kestrune/HKEY_LOCAL_MACHINE.reg");
    env.Set("XDG_CONFIG_DIRS", QString());
    EXPECT_EQ(Locations::MachineHivePath(), "/etc/xdg/Kestrune/HKEY_LOCAL_MACHINE.reg");
    env.Set("XDG_DATA_HOME", QString());
    EXPECT_EQ(Locations::UserAppDataFolder(), env.Home() + "/.local/share");
    EXPECT_EQ(Locations::DesktopFolder(), env.Home() + "/Desktop");

    // Without InstallDir the folders under the installation are missing.
    env.Set("ORVELA_MACHINE_HIVE", env.MachineHive());
    // The machine hive points back into the test environment before this, because InstallFolder
    // takes its answer from the InstallDir value in that hive.
    EXPECT_EQ(Locations::InstallFolder(), "");
    EXPECT_EQ(Locations::WindowsFolder(), "");
    RegistryStore machine(RegistryHive::LocalMachine);
    // The value is stored with a slash at its end and has to come back without one.
    ASSERT_TRUE(machine.WriteString("Software\\Kestrune\\Orvela", "InstallDir", "/opt/Orvela/"));
    EXPECT_EQ(Locations::InstallFolder(), "/opt/Orvela");
    EXPECT_EQ(Locations::CommonAppDataFolder(), "/opt/Orvela/CommonAppData");
    EXPECT_EQ(Locations::WindowsFolder(), "/opt/Orvela/Windows");
    EXPECT_EQ(Locations::SystemFolder(), "/opt/Orvela/System");
}

TEST(Locations, DesktopFromTheUserDirsFile)
{
    TestEnv env;
    env.Set("XDG_DESKTOP_DIR", QString());
    // The lookup has to pass over the comment line, take off the quotes and replace $HOME.
    env.WriteFile("home/.config/user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(Locations::DesktopFolder(), env.Home() + "/Bureau");
}

TEST(Locations, RelativeValuesAreIgnored)
{
    TestEnv env;
    // A relative value would depend on the current folder, so it counts as not set.
    env.Set("XDG_DATA_HOME", "relative");
    env.Set("ORVELA_WINDOWS_DIR", "also/relative");
    EXPECT_EQ(Locations::UserAppDataFolder(), env.Home() + "/.local/share");
    EXPECT_EQ(Locations::WindowsFolder(), ""); // and no InstallDir
}
