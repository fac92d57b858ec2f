// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The Wallpapers page in the real main frame, driven as the user drives it:
// choosing a theme list in the combo (which activates it and sets the
// wallpaper), adding, deleting and renaming lists from the menu button with
// the name dialog and the confirmations, with the list folders on disk and
// the messages read from the message-box log; the schedule text, the timers
// after the schedule dialog, and the wallpaper dialogs' follow-up work.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameIds.h"
#include "app/pages/PropPageWallpapersDialog.h"
#include "engine/settings/ProductFolders.h"
#include "platform/ui/MenuButton.h"
#include "tests/app/ui/PagesFixture.h"

namespace {

using namespace pages_test;

using Page = CPropPageWallpapersDialog;

const QString kError = QStringLiteral("Error|error|");

class WallpapersPageTest : public PagesTest
{
  protected:
    void TearDown() override
    {
        ResetWallpapersPageDialogs();
        PagesTest::TearDown();
    }

    Page* OpenPage()
    {
        if (!m_frame)
            StartFrame();
        QTabBar* tabs = m_view->TabControl();
        if (tabs->currentIndex() != 1)
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        else
            m_view->OnRefreshPage();
        return qobject_cast<Page*>(m_view->Page());
    }

    static QComboBox* Combo(Page* page) { return page->Item<QComboBox>(IDC_THEME_LIST); }
    static QStringList Items(Page* page)
    {
        QStringList items;
        for (int i = 0; i < Combo(page)->count(); ++i)
            items << Combo(page)->itemText(i);
        return items;
    }
    static QString Text(Page* page, int id) { return page->Item<QLabel>(id)->text(); }

    // Moves the combo's selection with the keyboard, as the user does.
    static void SelectWithKeys(Page* page, const QString& name)
    {
        QComboBox* combo = Combo(page);
        const int target = combo->findText(name);
        ASSERT_GE(target, 0) << name.toStdString();
        combo->setFocus();
        while (combo->currentIndex() != target)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }

    static bool MenuItemEnabled(Page* page, int id)
    {
        for (QAction* action : page->ThemeListMenu()->actions())
            if (action->data().toInt() == id)
                return action->isEnabled();
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }

    // Clicks the menu button; `user` chooses in the menu and answers the
    // windows that follow.
    static void RunMenuCommand(Page* page, UserAtTheScreen& user)
    {
        auto* button = page->Item<MenuButton>(IDC_THEME_LIST_MENU);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(user.AllDone());
        EXPECT_EQ(user.unexpected, 0);
    }

    // Answers the name dialog: the name it shows is recorded, then `name`
    // is typed and OK clicked (or Cancel with an empty name).
    static UserAtTheScreen::Action TypeName(QStringList* shown, const QString& name)
    {
        return [shown, name](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QString::number(IDC_LIST_NAME));
            ASSERT_TRUE(edit);
            shown->append(edit->text());
            if (name.isEmpty()) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
                return;
            }
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, name);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        };
    }

    static bool ListFolderExists(const QString& name)
    {
        return QFileInfo(GetWallpaperThemeListsFolder() + "/" + name).isDir();
    }

    void MakeLists()
    {
        MakeList("Orvela", {MakeImage("a.png", qRgb(10, 20, 30)), MakeImage("b.png", qRgb(40, 50, 60))});
        MakeList("Autumn", {MakeImage("leaf.png", qRgb(200, 100, 0))});
        MakeList("empty", {});
    }
};

TEST_F(WallpapersPageTest, ChoosingAListActivatesItAndSetsTheWallpaperFromIt)
{
    MakeLists();
    Page* page = OpenPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(Items(page), (QStringList{"Autumn", "empty", "Orvela"}));
    EXPECT_EQ(page->GetSelectedThemeListName(), "Orvela");
    EXPECT_EQ(Text(page, IDC_WALLPAPER_COUNT), "There are 2 wallpapers in this wallpaper theme list.");
    EXPECT_FALSE(MenuItemEnabled(page, ID_DELETE_WALLPAPER_THEME_LIST));
    EXPECT_FALSE(MenuItemEnabled(page, ID_RENAME_WALLPAPER_THEME_LIST));
    EXPECT_TRUE(MenuItemEnabled(page, ID_ADD_WALLPAPER_THEME_LIST));

    const qsizetype setsBefore = m_setter->Calls().size();
    SelectWithKeys(page, "empty");
    EXPECT_EQ(GetProfileString(Setting::Wallpapers::ActiveThemeList), "empty");
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "empty");
    EXPECT_EQ(Text(page, IDC_WALLPAPER_COUNT), "There are 0 wallpapers in this wallpaper theme list.");
    // A list without images still gets a wallpaper: one without image.
    EXPECT_EQ(m_setter->Calls().size(), setsBefore + 1);
    EXPECT_TRUE(MenuItemEnabled(page, ID_DELETE_WALLPAPER_THEME_LIST));
    EXPECT_TRUE(MenuItemEnabled(page, ID_RENAME_WALLPAPER_THEME_LIST));
    // The list left had its parameters saved first.
    EXPECT_TRUE(QFileInfo::exists(GetWallpaperThemeListFolder("Orvela") + "/Parameters.xml"));

    SelectWithKeys(page, "Autumn");
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Autumn");
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), m_images + "/leaf.png");
    EXPECT_EQ(m_setter->Calls().size(), setsBefore + 2);
    EXPECT_EQ(Text(page, IDC_WALLPAPER_COUNT), "There are 1 wallpapers in this wallpaper theme list.");

    // A page made later shows the same state.
    page = OpenPage();
    EXPECT_EQ(page->GetSelectedThemeListName(), "Autumn");
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(WallpapersPageTest, ListsAreAddedRenamedAndDeletedFromTheMenu)
{
    MakeLists();
    Page* page = OpenPage();
    ASSERT_TRUE(page);
    QStringList shown;

    // Add: the new list exists, the active list stays.
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_ADD_WALLPAPER_THEME_LIST); })
            .Then(TypeName(&shown, "Summer"));
        RunMenuCommand(page, user);
    }
    EXPECT_TRUE(ListFolderExists("Summer"));
    EXPECT_EQ(Items(page), (QStringList{"Autumn", "empty", "Orvela", "Summer"}));
    EXPECT_EQ(page->GetSelectedThemeListName(), "Orvela");
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Orvela");

    // A name taken in another case: the error, then the name dialog again
    // with that name; Cancel ends it.
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_ADD_WALLPAPER_THEME_LIST); })
            .Then(TypeName(&shown, "summer"))
            .Then(TypeName(&shown, ""));
        RunMenuCommand(page, user);
    }
    EXPECT_EQ(shown, (QStringList{"", "", "summer"}));
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{kError + "The wallpaper theme list could not be created. Verify that the name is unique and "
                                   "compatible with the characters allowed for a directory."});
    EXPECT_FALSE(ListFolderExists("summer"));

    // Rename the list chosen (and so active): the folder moves, the list
    // stays active under its new name.
    SelectWithKeys(page, "Summer");
    shown.clear();
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_RENAME_WALLPAPER_THEME_LIST); })
            .Then(TypeName(&shown, "Winter"));
        RunMenuCommand(page, user);
    }
    EXPECT_EQ(shown, QStringList{"Summer"});
    EXPECT_FALSE(ListFolderExists("Summer"));
    EXPECT_TRUE(ListFolderExists("Winter"));
    EXPECT_TRUE(QFileInfo::exists(GetWallpaperThemeListFolder("Winter") + "/Parameters.xml"));
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Winter");
    EXPECT_EQ(page->GetSelectedThemeListName(), "Winter");

    // Renaming onto another list's name fails and asks again.
    shown.clear();
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_RENAME_WALLPAPER_THEME_LIST); })
            .Then(TypeName(&shown, "autumn"))
            .Then(TypeName(&shown, ""));
        RunMenuCommand(page, user);
    }
    EXPECT_EQ(shown, (QStringList{"Winter", "autumn"}));
    EXPECT_EQ(m_env.MessageBoxLines().last(),
              kError + "The wallpaper theme list could not be renamed. Verify that the name is unique and compatible "
                       "with the characters allowed for a directory.");
    EXPECT_TRUE(ListFolderExists("Winter"));

    // Delete, answered No: nothing changes.
    PushMessageBoxAnswer(MsgResult::No);
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_DELETE_WALLPAPER_THEME_LIST); });
        RunMenuCommand(page, user);
    }
    EXPECT_EQ(m_env.MessageBoxLines().last(),
              "Delete wallpaper theme list|question|Are you sure you want to delete the wallpaper theme list 'Winter'");
    EXPECT_TRUE(ListFolderExists("Winter"));

    // Delete, answered Yes: the folder goes, the default list is active and
    // chosen, and Delete and Rename are grayed; no wallpaper is composed.
    const qsizetype sets = m_setter->Calls().size();
    PushMessageBoxAnswer(MsgResult::Yes);
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_DELETE_WALLPAPER_THEME_LIST); });
        RunMenuCommand(page, user);
    }
    EXPECT_FALSE(ListFolderExists("Winter"));
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Orvela");
    EXPECT_EQ(GetProfileString(Setting::Wallpapers::ActiveThemeList), "Orvela");
    EXPECT_EQ(page->GetSelectedThemeListName(), "Orvela");
    EXPECT_EQ(Items(page), (QStringList{"Autumn", "empty", "Orvela"}));
    EXPECT_FALSE(MenuItemEnabled(page, ID_DELETE_WALLPAPER_THEME_LIST));
    EXPECT_FALSE(MenuItemEnabled(page, ID_RENAME_WALLPAPER_THEME_LIST));
    EXPECT_EQ(m_setter->Calls().size(), sets);
}

TEST_F(WallpapersPageTest, AListThatCannotBeDeletedIsReportedAndStays)
{
    MakeLists();
    Page* page = OpenPage();
    SelectWithKeys(page, "Autumn");
    // Another program takes the list's folder away under the page.
    ASSERT_TRUE(QDir(GetWallpaperThemeListFolder("Autumn")).removeRecursively());
    PushMessageBoxAnswer(MsgResult::Yes);
    {
        UserAtTheScreen user;
        user.Then([](QWidget* menu) { ChooseMenuItem(menu, ID_DELETE_WALLPAPER_THEME_LIST); });
        RunMenuCommand(page, user);
    }
    EXPECT_EQ(m_env.MessageBoxLines().last(), kError + "The wallpaper theme list could not be deleted.");
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Autumn");
    EXPECT_EQ(page->GetSelectedThemeListName(), "Autumn");
}

TEST_F(WallpapersPageTest, TheScheduleTextFollowsTheStoredSchedule)
{
    struct Case
    {
        int schedule;
        int seconds;
        int minutes;
        const char* text;
    };
    constexpr Case cases[] = {
        {0, 60, 360, "The desktop wallpaper is never updated automatically."},
        {1, 90, 360, "Change my desktop wallpaper every 1 minute(s) and 30 second(s)."},
        {1, 3600, 360, "Change my desktop wallpaper every 60 minute(s) and 0 second(s)."},
        {2, 60, 1080, "Change my desktop wallpaper every day at 18:00 PM."},
        {2, 60, 5, "Change my desktop wallpaper every day at 00:05 AM."},
        // A damaged time of day is shown within one day.
        {2, 60, 1440 + 75, "Change my desktop wallpaper every day at 01:15 AM."},
        {2, 60, -60, "Change my desktop wallpaper every day at 23:00 PM."},
        {5, 60, 360, ""},
    };
    StartFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteProfileInt(Setting::Wallpapers::Schedule, c.schedule);
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.seconds);
        WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, c.minutes);
        Page* page = OpenPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(Text(page, IDC_SCHEDULE_TEXT), QString(c.text));
    }
}

TEST_F(WallpapersPageTest, TheScheduleDialogReArmsTheTimersOnlyWhenTheScheduleChanged)
{
    struct Case
    {
        const char* name;
        int mode, seconds, minutes;          // stored before
        int newMode, newSeconds, newMinutes; // what the dialog stores
        bool ok;
        int expect1002; // interval of timer 1002 afterwards, 0: not armed
        int expect1003;
    };
    // Before each case timer 1002 runs with a marker interval of 7 s, so
    // that a re-arm shows as the stored interval.
    constexpr Case cases[] = {
        {"no change", 1, 60, 360, 1, 60, 360, true, 7000, 0},
        {"cancelled", 1, 60, 360, 0, 60, 360, false, 7000, 0},
        {"interval to never", 1, 60, 360, 0, 60, 360, true, 0, 0},
        {"new interval", 1, 60, 360, 1, 90, 360, true, 90000, 0},
        {"time of day changed while on interval", 1, 60, 360, 1, 60, 400, true, 7000, 0},
        {"interval to daily", 1, 60, 360, 2, 60, 360, true, 0, 60000},
    };
    CMainFrame& frame = StartFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileInt(Setting::Wallpapers::Schedule, c.mode);
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.seconds);
        WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, c.minutes);
        frame.KillScheduleTimers();
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, 7);
        frame.StartScheduleTimer();
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.seconds);
        ASSERT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), c.mode == 1 ? 7000 : 0);

        WallpapersPageDialogs dialogs;
        dialogs.runSchedule = [&c](QWidget*) {
            if (!c.ok)
                return int(IDCANCEL);
            WriteProfileInt(Setting::Wallpapers::Schedule, c.newMode);
            WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.newSeconds);
            WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, c.newMinutes);
            return int(IDOK);
        };
        SetWallpapersPageDialogs(dialogs);
        Page* page = OpenPage();
        QTest::mouseClick(page->Item<QPushButton>(IDC_WHEN_TO_UPDATE), Qt::LeftButton);
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), c.expect1002);
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_DAILY), c.expect1003);
        EXPECT_EQ(Text(page, IDC_SCHEDULE_TEXT),
                  Page::ScheduleText(c.ok ? c.newMode : c.mode, c.ok ? c.newSeconds : c.seconds,
                                     c.ok ? c.newMinutes : c.minutes));
    }
}

TEST_F(WallpapersPageTest, WallpaperDialogsHoldOffScheduledChangesAndComposeOnlyAfterOk)
{
    MakeLists();
    CMainFrame& frame = StartFrame();
    QList<bool> flagWhileOpen;
    int answer = IDCANCEL;
    auto dialog = [&](QWidget*, auto&...) {
        flagWhileOpen << frame.IsWallpaperInterfaceActive();
        return answer;
    };
    WallpapersPageDialogs dialogs;
    dialogs.runCalendar = dialog;
    dialogs.runLayout = dialog;
    dialogs.runInformation = dialog;
    SetWallpapersPageDialogs(dialogs);
    Page* page = OpenPage();
    for (int button : {IDC_CALENDAR, IDC_WALLPAPER_LAYOUT, IDC_WALLPAPER_INFORMATION}) {
        SCOPED_TRACE(button);
        for (int result : {int(IDCANCEL), int(IDOK)}) {
            answer = result;
            const qsizetype sets = m_setter->Calls().size();
            QTest::mouseClick(page->Item<QPushButton>(button), Qt::LeftButton);
            EXPECT_EQ(m_setter->Calls().size(), sets + (result == IDOK ? 1 : 0));
            EXPECT_FALSE(frame.IsWallpaperInterfaceActive());
        }
    }
    EXPECT_EQ(flagWhileOpen, QList<bool>(6, true));
}

// The image on the desktop was deleted since it was chosen: OK in the
// calendar, layout or information dialog still redraws the wallpaper, with
// the list's next image, instead of leaving the desktop as it was without a
// word.
TEST_F(WallpapersPageTest, ARedrawAfterTheCurrentImageWasDeletedShowsTheNextImage)
{
    const QStringList images{MakeImage("a.png", qRgb(200, 0, 0)), MakeImage("b.png", qRgb(0, 200, 0)),
                             MakeImage("c.png", qRgb(0, 0, 200)), MakeImage("d.png", qRgb(200, 200, 0))};
    CWallpaperThemeList list;
    for (const QString& file : images)
        list.paths.append(CWallpaperPath(WallpaperPathTypeFile, file));
    list.wallpaperCycle = WallpaperCycleAscending;
    list.lastWallpaperImagePath = images[0];
    list.lastWallpaperImagePathIndex = 0;
    ASSERT_TRUE(list.SavePaths("Orvela"));
    ASSERT_TRUE(list.SaveParameters("Orvela"));
    StartFrame();
    ASSERT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), images[0]);
    Page* page = OpenPage();
    ASSERT_TRUE(page);

    const int buttons[] = {IDC_WALLPAPER_LAYOUT, IDC_CALENDAR, IDC_WALLPAPER_INFORMATION};
    const QRgb colors[] = {qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(buttons[i]);
        ASSERT_TRUE(QFile::remove(images[i]));
        const qsizetype sets = m_setter->Calls().size();
        UserAtTheScreen user;
        user.Then([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton); });
        QTest::mouseClick(page->Item<QPushButton>(buttons[i]), Qt::LeftButton);
        EXPECT_TRUE(user.AllDone());
        EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), images[i + 1]);
        EXPECT_GT(m_setter->Calls().size(), sets);
        // The middle of the primary monitor shows the next image.
        const QImage composed(GetDesktopWallpaperBmpPath());
        ASSERT_FALSE(composed.isNull());
        EXPECT_EQ(composed.pixel(40 + 30, 10 + 20), colors[i]);
    }
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(WallpapersPageTest, TheActiveListIsReloadedAfterTheImagesOrEffectsDialogEditedIt)
{
    MakeLists();
    CMainFrame& frame = StartFrame();
    QStringList more{MakeImage("c.png", qRgb(1, 2, 3)), MakeImage("d.png", qRgb(4, 5, 6))};
    bool flagWhileOpen = false;
    // The dialogs save the active list's files as the user edits it.
    auto addImage = [&](QWidget*, CEngineState&) {
        flagWhileOpen = frame.IsWallpaperInterfaceActive();
        CWallpaperThemeList list;
        EXPECT_TRUE(list.LoadPaths("Orvela"));
        list.paths.append(CWallpaperPath(WallpaperPathTypeFile, more.takeFirst()));
        EXPECT_TRUE(list.SavePaths("Orvela"));
        return true;
    };
    WallpapersPageDialogs dialogs;
    dialogs.runImages = addImage;
    dialogs.runEffects = addImage;
    SetWallpapersPageDialogs(dialogs);
    Page* page = OpenPage();
    EXPECT_EQ(Text(page, IDC_WALLPAPER_COUNT), "There are 2 wallpapers in this wallpaper theme list.");

    const qsizetype sets = m_setter->Calls().size();
    QTest::mouseClick(page->Item<QPushButton>(IDC_ADD_REMOVE_IMAGES), Qt::LeftButton);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(frame.IsWallpaperInterfaceActive());
    EXPECT_EQ(m_engineState.Wallpapers().GetImageList().size(), 3);
    EXPECT_EQ(Text(page, IDC_WALLPAPER_COUNT), "There are 3 wallpapers in this wallpaper theme list.");

    // After the effects dialog the list is reloaded, but the count text is
    // left as it was.
    QTest::mouseClick(page->Item<QPushButton>(IDC_ADD_REMOVE_EFFECTS), Qt::LeftButton);
    EXPECT_EQ(m_engineState.Wallpapers().GetImageList().size(), 4);
    EXPECT_EQ(Text(page, IDC_WALLPAPER_COUNT), "There are 3 wallpapers in this wallpaper theme list.");
    // Nothing is composed: the changes show at the next wallpaper change.
    EXPECT_EQ(m_setter->Calls().size(), sets);
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(WallpapersPageTest, EachButtonOpensItsDialog)
{
    struct Case
    {
        int button;
        const char* title;
    };
    constexpr Case cases[] = {
        {IDC_WHEN_TO_UPDATE, "When to update the desktop wallpaper"},
        {IDC_CALENDAR, "Wallpaper calendar"},
        {IDC_WALLPAPER_LAYOUT, "Wallpaper layout"},
        {IDC_WALLPAPER_INFORMATION, "Wallpaper information"},
        {IDC_ADD_REMOVE_IMAGES, "Wallpaper images"},
        {IDC_ADD_REMOVE_EFFECTS, "Wallpaper effects"},
    };
    MakeLists();
    CMainFrame& frame = StartFrame();
    Page* page = OpenPage();
    ASSERT_TRUE(page);
    const qsizetype sets = m_setter->Calls().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QString title;
        UserAtTheScreen user;
        // The user looks and leaves with the window's close button.
        user.Then([&title](QWidget* dialog) {
            title = dialog->windowTitle();
            dialog->close();
        });
        QTest::mouseClick(page->Item<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_TRUE(user.AllDone());
        EXPECT_EQ(title, QString(c.title));
        EXPECT_FALSE(frame.IsWallpaperInterfaceActive());
    }
    // Nothing was composed.
    EXPECT_EQ(m_setter->Calls().size(), sets);
}

} // namespace
