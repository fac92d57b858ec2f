// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The uninstall options dialog driven as a user would: only the two
// "Continue uninstalling" buttons end it, and only the second one acts.
#include <gtest/gtest.h>

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "FarloResourceIds.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"
#include "utilities/farlo/FarloDlg.h"

namespace {

// Runs CFarloDlg for real against a throwaway user folder, a registry hive kept in a file and a
// URL opener that only records. The fixture builds this state before each test, and a test then
// sets the two check boxes and clicks one of the two continue buttons. What the click did is read
// back from outside the dialog: whether the folder exists, what the hive holds, which addresses
// the opener was given. The opener is a shared current one, so the fixture puts the former one
// back when it ends.
class FarloDialog : public ::testing::Test
{
  protected:
    FarloDialog()
    {
        InitResources("Farlo");
        // The former opener is kept for the destructor, so that the fake does not stay current for
        // tests that run later.
        previousOpener = SetCurrentUrlOpener(opener);
        // The feedback address starts with this server name, which is stored among the product's
        // settings and so goes when they are erased.
        SetWebServer("feedback.test");
        QDir().mkpath(userFolder);
        QFile f(userFolder + "/settings.txt");
        // Opening for writing creates the file, and leaving it empty is enough, as the tests look
        // only at whether it exists.
        f.open(QIODevice::WriteOnly);
        // The same name ends userFolder, which is the folder the erase is expected to remove.
        info.appDataFolders = {"Orvela"};
        info.AppID = "orvela-free";
    }
    ~FarloDialog() override { SetCurrentUrlOpener(previousOpener); }

    void Click(CFarloDlg& dialog, int id)
    {
        auto* button = dialog.Item<QAbstractButton>(id);
        // A fatal assertion leaves only this helper, so after a missing button the calling test
        // still runs on to its own checks.
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Declared first because the initializer of userFolder calls it, and so also destroyed last,
    // after the members that depend on it.
    TestEnv env;
    QString userFolder = env.DataHome() + "/Kestrune/Orvela";
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<IUrlOpener> previousOpener;
    CUninstallInfo info;
};

TEST_F(FarloDialog, OpensWithFeedbackCheckedAndTheLongText)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    EXPECT_TRUE(dialog.Item<QAbstractButton>(IDC_SEND_FEEDBACK)->isChecked());
    EXPECT_FALSE(dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->isChecked());
    // Only the beginning is compared, so the rest of the text may change without breaking the
    // test.
    EXPECT_TRUE(dialog.Item<QLabel>(IDC_REINSTALL_TEXT)->text().startsWith("I am uninstalling"));
}

TEST_F(FarloDialog, KeysAndTheCloseBoxLeaveItOpen)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys,
    // so both are tried.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&dialog, key);
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    // close() sends the dialog a close event, and the dialog stays visible only if it refuses that
    // event.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(dialog.isVisible());
}

// Enter on whatever has the focus, each button included, ends nothing and
// erases nothing, even with the erase box checked: a button in a dialog would
// otherwise take Enter as its own click.
TEST_F(FarloDialog, EnterOnAnyControlLeavesItOpenAndErasesNothing)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus needs an active window: without this wait focusWidget() could still be null
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // With the box checked, an Enter that reached the second continue button as a click would
    // delete the folder, which the checks at the end would show.
    dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
    for (int id : {IDC_CONTINUE_REINSTALL, IDC_CONTINUE_NO_REINSTALL, IDC_ERASE_DATA, IDC_SEND_FEEDBACK}) {
        auto* control = dialog.Item<QAbstractButton>(id);
        ASSERT_NE(control, nullptr) << id;
        control->setFocus(Qt::TabFocusReason);
        // Makes sure that the control really took the focus, since otherwise the key presses would
        // prove nothing about it.
        ASSERT_EQ(QApplication::focusWidget(), control) << id;
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(control, key);
            EXPECT_TRUE(dialog.isVisible()) << id << " " << key;
        }
    }
    EXPECT_TRUE(dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->isChecked());
    EXPECT_TRUE(QFileInfo::exists(userFolder + "/settings.txt"));
    EXPECT_TRUE(opener->Opened().isEmpty());
}

TEST_F(FarloDialog, ReinstallLaterChangesNothing)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    // Feedback is already checked when the dialog opens, so both options are on here and the
    // button still has to ignore both.
    dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
    Click(dialog, IDC_CONTINUE_REINSTALL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_TRUE(QFileInfo::exists(userFolder + "/settings.txt"));
    EXPECT_TRUE(opener->Opened().isEmpty());
}

TEST_F(FarloDialog, NoReinstallCarriesOutTheCheckedOptions)
{
    const struct
    {
        bool erase;
        bool feedback;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("erase %1 feedback %2").arg(c.erase).arg(c.feedback).toStdString());
        // The cases share one folder, and one that erased it leaves nothing for the next to start
        // from.
        QDir().mkpath(userFolder);
        // A case that erased the data took the product's settings, the server among them.
        SetWebServer("feedback.test");
        // The opener keeps its list through all four cases, so each compares with the count before
        // it: the totals run 0, 1, 2, 2.
        const int openedBefore = int(opener->Opened().size());
        CFarloDlg dialog(info, true);
        dialog.show();
        dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(c.erase);
        dialog.Item<QAbstractButton>(IDC_SEND_FEEDBACK)->setChecked(c.feedback);
        Click(dialog, IDC_CONTINUE_NO_REINSTALL);
        EXPECT_FALSE(dialog.isVisible());
        // The folder must be gone exactly when the erase box was checked; sending feedback alone
        // leaves it in place.
        EXPECT_EQ(QFileInfo::exists(userFolder), !c.erase);
        // Fatal on a mismatch, because last() below must not be called on an empty list.
        ASSERT_EQ(opener->Opened().size(), openedBefore + (c.feedback ? 1 : 0));
        if (c.feedback) {
            // With both boxes checked the address still has to name the server, although the same
            // click erases the setting that holds it. The product id is info.AppID, and the
            // language is french where the dialog was made with true.
            EXPECT_EQ(opener->Opened().last().toString(),
                      "http://feedback.test/productfeedback/?action=uninstall&productid=orvela-free&lang=french");
        }
    }
}

// Erase my data takes the product's settings with the data: its key in the
// user hive, the desktop values that name the installation's screensaver
// or the erased wallpaper bitmap, and the placement values the product
// wrote beside them. Other programs' keys, the user's own pictures and
// screensavers, and the desktop's other values stay.
TEST_F(FarloDialog, EraseMyDataAlsoErasesTheProductsSettings)
{
    const QString desktop = "Control Panel\\Desktop";
    const QString ownScreensaver = env.WindowsDir() + "/Orvela.scr";
    const QString otherScreensaver = env.SystemScreensaversDir() + "/abstractile";
    const QString picture = env.Home() + "/Pictures/lake.jpg";
    for (const QString& file : {ownScreensaver, otherScreensaver, picture}) {
        // Opening a file does not create the folders above it, so they are made first.
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString bitmap = userFolder + "/Desktop Wallpaper.bmp";
    const struct
    {
        const char* name;
        QString screensaver;
        QString wallpaper;
        bool named;              // the values name the installation or the erased data
        // The first two rows leave this out and get "0"; the third sets "2" to stand for a style
        // that another program chose.
        const char* style = "0"; // WallpaperStyle as stored ("0": as the product writes it)
    } cases[] = {
        {"the own screensaver and the composed wallpaper", ownScreensaver, bitmap, true},
        {"another screensaver and a picture of the user's", otherScreensaver, picture, false},
        {"the composed wallpaper, placed by another program", ownScreensaver, bitmap, true, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(userFolder);
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteString(kSettingsKey, "Language", "english"));
        // A key below the settings key, so the erase has to remove the whole tree and not just the
        // values at its top.
        ASSERT_TRUE(user.WriteString(kSettingsKey + "\\Wallpapers", "ActiveThemeList", "Orvela"));
        // A neighbour under the same Kestrune key, which shows that the erase stops at the
        // product's own key.
        ASSERT_TRUE(user.WriteDword("Software\\Kestrune\\Other", "Kept", 1));
        ASSERT_TRUE(user.WriteString("Software\\Elsewhere", "Kept", "yes"));
        ASSERT_TRUE(user.WriteString(desktop, "SCRNSAVE.EXE", c.screensaver));
        ASSERT_TRUE(user.WriteString(desktop, "ScreenSaveTimeOut", "600"));
        for (const char* name : {"Wallpaper", "ConvertedWallpaper", "PrevWallpaper"})
            ASSERT_TRUE(user.WriteString(desktop, name, c.wallpaper));
        ASSERT_TRUE(user.WriteString(desktop, "WallpaperStyle", c.style));
        ASSERT_TRUE(user.WriteString(desktop, "TileWallpaper", "1"));
        ASSERT_TRUE(user.WriteString(desktop, "PrevTileWallpaper", "1"));

        CFarloDlg dialog(info, false);
        dialog.show();
        dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
        // Feedback is on by default; it is turned off so that the click does nothing but erase.
        dialog.Item<QAbstractButton>(IDC_SEND_FEEDBACK)->setChecked(false);
        Click(dialog, IDC_CONTINUE_NO_REINSTALL);

        // A second store, opened on the path of the hive file, reads the result instead of the one
        // that wrote the values.
        const RegistryStore after(RegistryHive::CurrentUser, env.UserHive());
        EXPECT_FALSE(after.KeyExists(kSettingsKey));
        EXPECT_EQ(after.ReadDword("Software\\Kestrune\\Other", "Kept"), 1u);
        EXPECT_EQ(after.ReadString("Software\\Elsewhere", "Kept"), "yes");
        EXPECT_EQ(after.ReadString(desktop, "ScreenSaveTimeOut"), "600");
        // nullopt means that the value itself is gone; one left behind as an empty string would
        // fail.
        EXPECT_EQ(after.ReadString(desktop, "SCRNSAVE.EXE"),
                  c.named ? std::nullopt : std::optional<QString>(c.screensaver));
        for (const char* name : {"Wallpaper", "ConvertedWallpaper", "PrevWallpaper"}) {
            EXPECT_EQ(after.ReadString(desktop, name), c.named ? std::nullopt : std::optional<QString>(c.wallpaper))
                << name;
        }
        // How the wallpaper is placed goes with the last wallpaper the
        // values record, when the product wrote it.
        const bool placementGoes = c.named && QString(c.style) == "0";
        EXPECT_EQ(after.ReadString(desktop, "WallpaperStyle"),
                  placementGoes ? std::nullopt : std::optional<QString>(c.style));
        // The tile values depend on the wallpaper alone: in the third row they go although
        // WallpaperStyle stays at "2".
        for (const char* name : {"TileWallpaper", "PrevTileWallpaper"})
            EXPECT_EQ(after.ReadString(desktop, name), c.named ? std::nullopt : std::optional<QString>("1")) << name;
        // Reads the hive as plain text, to find a path left under any key and not only in the
        // values checked above. A hive file that is gone gives an empty text.
        const QString text = QString::fromUtf8([&] {
            QFile f(env.UserHive());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        EXPECT_FALSE(text.contains(userFolder)) << text.toStdString();
        EXPECT_FALSE(text.contains(ownScreensaver)) << text.toStdString();
    }
}

// A hive that held only the product's settings goes with them, and so do
// the product's folders that are empty then; the folders above them stay.
TEST_F(FarloDialog, EraseMyDataLeavesNoEmptyProductFolders)
{
    const QString configFolder = env.ConfigHome() + "/Kestrune";
    // Puts the hive inside the product's own configuration folder, where it would keep that folder
    // from being empty. The variable is set before the store below is opened, so that the store
    // writes there.
    env.Set("ORVELA_USER_HIVE", configFolder + "/HKEY_CURRENT_USER.reg");
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString(kSettingsKey, "Language", "english"));
    ASSERT_TRUE(user.WriteString("Control Panel\\Desktop", "Wallpaper", userFolder + "/Desktop Wallpaper.bmp"));
    // Shows that the hive was really written in that folder; without it, finding the folder absent
    // at the end would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(configFolder + "/HKEY_CURRENT_USER.reg"));

    CFarloDlg dialog(info, false);
    dialog.show();
    dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
    dialog.Item<QAbstractButton>(IDC_SEND_FEEDBACK)->setChecked(false);
    Click(dialog, IDC_CONTINUE_NO_REINSTALL);

    // On failure the message lists what is still in the folder, hidden files included, as any one
    // of them would keep it from being removed.
    EXPECT_FALSE(QFileInfo::exists(configFolder))
        << QDir(configFolder)
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
               .join(", ")
               .toStdString();
    // This is the parent of userFolder, so the erase has to go one level above the data folder
    // once that level is empty.
    EXPECT_FALSE(QFileInfo::exists(env.DataHome() + "/Kestrune"));
    EXPECT_TRUE(QFileInfo::exists(env.ConfigHome()));
    EXPECT_TRUE(QFileInfo::exists(env.DataHome()));
}

// Planning to reinstall keeps the settings as they are, to the byte.
TEST_F(FarloDialog, ReinstallLaterKeepsTheSettings)
{
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString(kSettingsKey, "Language", "english"));
    ASSERT_TRUE(user.WriteString("Control Panel\\Desktop", "Wallpaper", userFolder + "/Desktop Wallpaper.bmp"));
    QFile hive(env.UserHive());
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    // The bytes are taken after the last write and before the dialog exists, so any difference
    // later comes from the dialog.
    const QByteArray before = hive.readAll();
    // Closed so that the same QFile can be opened again after the click, which then reads from the
    // start of the file.
    hive.close();

    CFarloDlg dialog(info, false);
    dialog.show();
    dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
    Click(dialog, IDC_CONTINUE_REINSTALL);
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_EQ(hive.readAll(), before);
}

} // namespace
