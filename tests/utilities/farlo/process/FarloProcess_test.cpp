// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The Farlo program run as the uninstaller runs it: the lines that end it
// before any dialog, and Erase my data clicked in its dialog on a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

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

// Farlo on the test's display, Erase my data checked, feedback unchecked,
// "Continue uninstalling" (no reinstall) clicked, as a user does; true when
// it ended.
bool EraseMyDataInFarlo(const QString& description)
{
    XvfbServer x(1024, 768);
    EXPECT_TRUE(x.IsRunning());
    QProcess farlo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("ORVELA_MSGBOX_LOG");
    farlo.setProcessEnvironment(environment);
    farlo.start(QStringLiteral(ORVELA_INSTALL_TREE "/Farlo"), {"/udescfilepath", description});
    if (!farlo.waitForStarted(30000))
        return false;
    std::optional<QRect> area;
    if (!WaitUntil([&] {
            const QStringList windows = XvfbServer::ShownWindows("^Farlo$");
            area = windows.isEmpty() ? std::nullopt : XvfbServer::WindowArea(windows.first());
            return area.has_value();
        })) {
        ADD_FAILURE() << "the dialog did not come up";
        farlo.kill();
        farlo.waitForFinished();
        return false;
    }
    // The dialog is laid out in dialog units (300 x 236): a control's middle
    // in those units, placed on the window as shown.
    auto click = [&](int dluX, int dluY) {
        const int px = area->x() + dluX * area->width() / 300;
        const int py = area->y() + dluY * area->height() / 236;
        x.Run("xdotool", {"mousemove", "--sync", QString::number(px), QString::number(py), "click", "1"});
    };
    click(25, 150);  // Erase my data
    click(25, 168);  // feedback: unchecked
    click(244, 215); // Continue uninstalling, no reinstall
    return farlo.waitForFinished(30000);
}

// The user says no reinstall and checks Erase my data (feedback unchecked):
// the data folder goes, and with it the product's settings and the desktop
// values that name the installation's screensaver and the erased bitmap;
// another program's key stays.
TEST(FarloProgram, EraseMyDataLeavesNoSettingThatNamesTheProduct)
{
    TestEnv env;
    const QString data = env.DataHome() + "/Kestrune/Orvela";
    const QString bitmap = data + "/Desktop Wallpaper.bmp";
    const QString screensaver = env.WindowsDir() + "/Orvela.scr";
    for (const QString& file : {bitmap, screensaver}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString desktop = "Control Panel\\Desktop";
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString("Software\\Kestrune\\Orvela\\Wallpapers", "ActiveThemeList", "Orvela"));
    ASSERT_TRUE(user.WriteString("Software\\Elsewhere", "Kept", "yes"));
    ASSERT_TRUE(user.WriteString(desktop, "SCRNSAVE.EXE", screensaver));
    ASSERT_TRUE(user.WriteString(desktop, "Wallpaper", bitmap));
    const QString description = env.WriteFile("Uninstall.xml", "<UninstallInfo><AppData><FolderName>Orvela</FolderName>"
                                                               "</AppData><AppID>orvela</AppID></UninstallInfo>");

    ASSERT_TRUE(EraseMyDataInFarlo(description)) << "the dialog did not end";

    EXPECT_FALSE(QFileInfo::exists(data));
    const RegistryStore after(RegistryHive::CurrentUser, env.UserHive());
    EXPECT_FALSE(after.KeyExists("Software\\Kestrune\\Orvela"));
    EXPECT_EQ(after.ReadString("Software\\Elsewhere", "Kept"), "yes");
    EXPECT_EQ(after.ReadString(desktop, "SCRNSAVE.EXE"), std::nullopt);
    EXPECT_EQ(after.ReadString(desktop, "Wallpaper"), std::nullopt);
}

// A user who ran the product: its hive in the configuration folder where
// the programs keep it, holding the product's settings and every desktop
// value the product writes when it sets a wallpaper; its data folder with
// the bitmap and a theme list. Erase my data leaves nothing of it in the
// home, no hive and no Kestrune folder; the user's own files and folders
// stay, each one.
TEST(FarloProgram, EraseMyDataLeavesNothingOfTheProductInTheHome)
{
    TestEnv env;
    env.Set("ORVELA_USER_HIVE", QString()); // where the programs keep it
    const QString data = env.DataHome() + "/Kestrune/Orvela";
    const QString bitmap = data + "/Desktop Wallpaper.bmp";
    for (const QString& file : {env.Home() + "/Pictures/lake.jpg", env.ConfigHome() + "/autostart/mail.desktop",
                                env.ConfigHome() + "/editor/settings.ini"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString description = env.WriteFile("Uninstall.xml", "<UninstallInfo><AppData><FolderName>Orvela</FolderName>"
                                                               "</AppData><AppID>orvela</AppID></UninstallInfo>");
    const QStringList before = EverythingUnder(env.Home());
    for (const QString& file : {bitmap, data + "/WallpaperThemeLists/Orvela.txt"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString desktop = "Control Panel\\Desktop";
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.FilePath().startsWith(env.ConfigHome() + "/Kestrune/")) << user.FilePath().toStdString();
    ASSERT_TRUE(user.WriteString("Software\\Kestrune\\Orvela\\Wallpapers", "ActiveThemeList", "Orvela"));
    ASSERT_TRUE(user.WriteDword("Software\\Kestrune\\Orvela\\Wallpapers", "Schedule", 1));
    // As the product sets a wallpaper.
    for (const char* name : {"ConvertedWallpaper", "PrevWallpaper"})
        ASSERT_TRUE(user.WriteString(desktop, name, bitmap));
    ASSERT_TRUE(user.WriteString(desktop, "WallpaperStyle", "0"));
    ASSERT_TRUE(user.WriteString(desktop, "TileWallpaper", "1"));
    ASSERT_TRUE(user.WriteString(desktop, "PrevTileWallpaper", "1"));
    ASSERT_TRUE(user.WriteString(desktop, "Wallpaper", bitmap));

    ASSERT_TRUE(EraseMyDataInFarlo(description)) << "the dialog did not end";

    EXPECT_EQ(EverythingUnder(env.Home()).join("\n").toStdString(), before.join("\n").toStdString());
}

} // namespace
