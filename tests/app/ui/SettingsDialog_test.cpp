// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The settings dialog driven as the user drives it: its tree of pages, the
// values it shows for what the settings store holds, what OK, Cancel and
// Escape store, and its help.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTreeWidget>

#include "OrvelaResourceIds.h"
#include "app/dialogs/settings/SettingsDialog.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "tests/app/ui/ToolDialogsDriver.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

// Drives the settings dialog through its controls and compares three things: the values written to
// the store, what the controls show, and what the store holds once the dialog has closed. Most
// tests prepare the store, call Open(), work the controls by resource id and then read back
// through Stored(); the last but one has the frame's hook run the dialog instead. Stored values
// must be written before the dialog opens. SetUp() and TearDown() swap the program-wide help
// viewer and help hook around each test. kUnset stands for an entry that was never written, which
// keeps it apart from a stored 0.
constexpr int kUnset = -7777;

// Reads the entry with kUnset as the fallback instead of the setting's own default, so a value
// that was never written can't pass for one that was stored with its default.
int Stored(const IntSetting& setting)
{
    return GetProfileInt(QString::fromLatin1(setting.section), QString::fromLatin1(setting.entry), kUnset);
}

// The settings that OK must write and that Cancel and Escape must leave alone. Both tests loop
// over this table, so a setting added to a page is covered by them only once it is listed here.
const IntSetting* const kAllValues[] = {
    &Setting::Settings::StartAtWindowsLogOn,
    &Setting::Settings::NewVersionsCheckAuto,
    &Setting::Settings::NewVersionsCheckXDays,
    &Setting::NewWallpapersDialog::CheckForNewWallpapers,
    &Setting::NewWallpapersDialog::DailyCheckTime,
    &Setting::Wallpapers::UpdateResolutionChanged,
    &Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning,
};

class SettingsDialogTest : public ::testing::Test
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        // The call hands back the viewer it replaces. It is kept so that TearDown() can put it
        // back, as the current viewer outlives the fixture.
        m_previousHelp = SetCurrentHelpViewer(m_help);
        // The help hook the program installs at start.
        ResourceDialog::SetHelpHook([](int context) { ShowHelp(context); });
    }
    void TearDown() override
    {
        ResourceDialog::SetHelpHook({});
        SetCurrentHelpViewer(m_previousHelp);
    }

    // Uses show(), which returns at once, so the test itself clicks and checks while the dialog is
    // up. The caller owns the dialog, and can therefore still read result() and isVisible() after
    // it has closed.
    std::unique_ptr<CSettingsDialog> Open()
    {
        auto dialog = std::make_unique<CSettingsDialog>();
        dialog->show();
        return dialog;
    }

    // The page control of that id, wherever it lives in the dialog.
    template <typename T> static T* Control(CSettingsDialog& dialog, int id)
    {
        // Controls carry their decimal resource id as object name, and findChild searches all
        // levels below the dialog, so controls inside pages are found too. It gives null when the
        // id is absent or the control isn't a T.
        return dialog.findChild<T*>(QString::number(id));
    }

    // The row is the page's position in the tree, counted from 0; the tests use the same number as
    // index into Pages().
    static void ShowPage(CSettingsDialog& dialog, int row) { ClickRow(dialog.Item<QTreeWidget>(IDC_PAGE_TREE), row); }

    // Returns a list and not just one caption, so that two pages showing at once, or none, fails
    // the comparison. isVisible() is true only while the dialog itself is shown, so call this on
    // an open dialog.
    static QStringList VisiblePages(CSettingsDialog& dialog)
    {
        QStringList visible;
        for (const auto& entry : dialog.Pages()) {
            if (entry.page->isVisible())
                visible << entry.caption;
        }
        return visible;
    }

    TestEnv m_env;
    std::shared_ptr<FakeHelpViewer> m_help = std::make_shared<FakeHelpViewer>();
    std::shared_ptr<IHelpViewer> m_previousHelp;
};

TEST_F(SettingsDialogTest, TreeShowsOnePageAtATimeWithItsCaption)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Settings"));
    auto* tree = dialog->Item<QTreeWidget>(IDC_PAGE_TREE);
    QStringList items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(items, (QStringList{"General", "New versions", "New wallpapers", "Desktop wallpaper"}));
    auto* caption = dialog->Item<QLabel>(IDC_PAGE_CAPTION);
    EXPECT_EQ(caption->text(), QStringLiteral("General"));
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(VisiblePages(*dialog), QStringList{"General"});

    // Page 0 is showing already, so the order starts elsewhere and comes back to it last: every
    // step is a real change of page.
    for (int row : {2, 3, 1, 0}) {
        SCOPED_TRACE(row);
        ShowPage(*dialog, row);
        EXPECT_EQ(caption->text(), items[row]);
        EXPECT_EQ(VisiblePages(*dialog), QStringList{items[row]});
        // Each page sits in the place the frame marks.
        EXPECT_EQ(dialog->Pages()[row].page->geometry(), dialog->Item(IDC_PAGE_FRAME)->geometry());
    }
}

// What the pages show for stored values, and what OK writes back unchanged.
TEST_F(SettingsDialogTest, StoredValuesShowAndOkWritesThemBack)
{
    // The first four fields go into the store, the shown ones are expected in the controls, and
    // the written ones are expected in the store after OK.
    struct Case
    {
        int checkDays, checkNew, dailyTime, startAtLogOn;
        int shownDaysIndex;
        bool shownNew;
        const char* shownTime;
        int writtenDays, writtenNew, writtenTime, writtenLogOn;
    };
    // Times are minutes since midnight: 425 is 7 * 60 + 5, shown as 7:05 and written back as 425.
    // 1439 is the last valid minute, 23:59; 1440 and -5 lie outside the day and turn into 360,
    // which is 6:00. The days 7, 15, 30 and 60 have the indexes 0 to 3. A log-on value of 5 ticks
    // the box and comes back as 1.
    const Case kCases[] = {
        {7, 1, 0, 1, 0, true, "0:00", 7, 1, 0, 1},
        {30, 0, 1439, 0, 2, false, "23:59", 30, 0, 1439, 0},
        {60, 1, 425, 5, 3, true, "7:05", 60, 1, 425, 1},
        {10, 2, 360, 1, 1, false, "6:00", 15, 0, 360, 1}, // unknown days count as 15; "2" is not "on"
        {0, 1, -5, 1, 1, true, "6:00", 15, 1, 360, 1},    // damaged time: the usual check time
        {15, 1, 1440, 1, 1, true, "6:00", 15, 1, 360, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.checkDays << " days, time " << c.dailyTime);
        // All four values are set anew for each case, since the OK of the case before has left its
        // own in the store.
        WriteProfileInt(Setting::Settings::NewVersionsCheckXDays, c.checkDays);
        WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, c.checkNew);
        WriteProfileInt(Setting::NewWallpapersDialog::DailyCheckTime, c.dailyTime);
        WriteProfileInt(Setting::Settings::StartAtWindowsLogOn, c.startAtLogOn);
        auto dialog = Open();
        EXPECT_EQ(Control<QComboBox>(*dialog, IDC_DAYS)->currentIndex(), c.shownDaysIndex);
        EXPECT_EQ(Control<QCheckBox>(*dialog, IDC_NOTIFY_NEW_WALLPAPERS)->isChecked(), c.shownNew);
        EXPECT_EQ(Control<QTimeEdit>(*dialog, IDC_CHECK_TIME)->time().toString("H:mm"), QString::fromUtf8(c.shownTime));
        EXPECT_EQ(Control<QCheckBox>(*dialog, IDC_START_AT_LOG_ON)->isChecked(), c.startAtLogOn != 0);
        ClickId(dialog.get(), IDOK);
        EXPECT_EQ(dialog->result(), IDOK);
        EXPECT_EQ(Stored(Setting::Settings::NewVersionsCheckXDays), c.writtenDays);
        EXPECT_EQ(Stored(Setting::NewWallpapersDialog::CheckForNewWallpapers), c.writtenNew);
        EXPECT_EQ(Stored(Setting::NewWallpapersDialog::DailyCheckTime), c.writtenTime);
        EXPECT_EQ(Stored(Setting::Settings::StartAtWindowsLogOn), c.writtenLogOn);
    }
}

TEST_F(SettingsDialogTest, OkWritesEveryPageEvenUnseenOnes)
{
    auto dialog = Open();
    EXPECT_EQ(Control<QComboBox>(*dialog, IDC_DAYS)->count(), 4);
    EXPECT_EQ(Control<QComboBox>(*dialog, IDC_DAYS)->itemText(3), QStringLiteral("60 days"));
    ClickId(dialog.get(), IDOK);
    // Only the first page has been shown and nothing was stored before, so finding each default
    // here proves that OK wrote it: an entry left out would read as kUnset.
    for (const IntSetting* setting : kAllValues) {
        SCOPED_TRACE(setting->entry);
        EXPECT_EQ(Stored(*setting), setting->defaultValue);
    }
}

TEST_F(SettingsDialogTest, EditsOnSeveralPagesAreStoredByOkOnly)
{
    // One way to close the dialog, and whether the edits made before it must reach the store.
    struct Ending
    {
        const char* name;
        std::function<void(CSettingsDialog&)> end;
        bool saved;
    };
    const Ending kEndings[] = {
        {"Cancel", [](CSettingsDialog& d) { ClickId(&d, IDCANCEL); }, false},
        {"Escape inside a page",
         [](CSettingsDialog& d) {
             QWidget* box = d.findChild<QWidget*>(QString::number(IDC_UPDATE_ON_RESOLUTION_CHANGE));
             // The key goes to a control inside the page and not to the dialog, so the test shows
             // that Escape travels up from there. The box is on the page shown last, so it can
             // take the focus.
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Escape);
             ASSERT_EVENTUALLY(!d.isVisible(), 5000);
         },
         false},
        {"OK", [](CSettingsDialog& d) { ClickId(&d, IDOK); }, true},
    };
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        // A new environment for each ending, because the checks below count on a store that holds
        // nothing yet.
        TestEnv env;
        auto dialog = Open();
        ClickBox(Control<QCheckBox>(*dialog, IDC_START_AT_LOG_ON));
        ShowPage(*dialog, 1);
        ClickBox(Control<QRadioButton>(*dialog, IDC_CHECK_MANUALLY));
        ShowPage(*dialog, 2);
        // 7:05 is 7 * 60 + 5 = 425, the number expected in the store after OK.
        Control<QTimeEdit>(*dialog, IDC_CHECK_TIME)->setTime(QTime(7, 5));
        ShowPage(*dialog, 3);
        ClickBox(Control<QCheckBox>(*dialog, IDC_UPDATE_ON_RESOLUTION_CHANGE));
        ClickBox(Control<QCheckBox>(*dialog, IDC_NOT_WHILE_SCREENSAVER_RUNS));
        ending.end(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        if (!ending.saved) {
            // Escape has to give the same result as the Cancel button, not just close the window.
            EXPECT_EQ(dialog->result(), IDCANCEL);
            for (const IntSetting* setting : kAllValues) {
                SCOPED_TRACE(setting->entry);
                EXPECT_EQ(Stored(*setting), kUnset);
            }
            continue;
        }
        EXPECT_EQ(Stored(Setting::Settings::StartAtWindowsLogOn), 0);
        EXPECT_EQ(Stored(Setting::Settings::NewVersionsCheckAuto), 0);
        // The days and the notify box were not touched, yet OK stores them as well. The days are
        // kept even though manual checks disable their list.
        EXPECT_EQ(Stored(Setting::Settings::NewVersionsCheckXDays), 15);
        EXPECT_EQ(Stored(Setting::NewWallpapersDialog::CheckForNewWallpapers), 1);
        EXPECT_EQ(Stored(Setting::NewWallpapersDialog::DailyCheckTime), 425);
        EXPECT_EQ(Stored(Setting::Wallpapers::UpdateResolutionChanged), 0);
        EXPECT_EQ(Stored(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning), 0);
    }
}

TEST_F(SettingsDialogTest, ControlsFollowTheCheckModeAndTheNotifyBox)
{
    // Stored before the dialog opens, so that the first pass below sees the state set up on
    // loading and not one made by a click.
    WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, 0);
    auto dialog = Open();
    // Looks the control up as a plain QWidget, so one helper serves labels, the list and the time
    // field. isEnabled() is also false when a parent is disabled.
    auto enabled = [&](int id) { return dialog->findChild<QWidget*>(QString::number(id))->isEnabled(); };
    struct State
    {
        bool automatic;
        bool label, combo, notice, hint;
    };
    // Loaded with manual checks, then the user picks each radio in turn.
    const State kStates[] = {
        {false, false, false, false, true}, {true, true, true, true, false}, {false, false, false, false, true}};
    ShowPage(*dialog, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Pass 0 clicks nothing and checks the loaded state; passes 1 and 2 pick the automatic and
        // then the manual radio button.
        if (i > 0)
            ClickBox(Control<QRadioButton>(*dialog, kStates[i].automatic ? IDC_CHECK_AUTO : IDC_CHECK_MANUALLY));
        EXPECT_EQ(Control<QRadioButton>(*dialog, IDC_CHECK_AUTO)->isChecked(), kStates[i].automatic);
        EXPECT_EQ(enabled(IDC_CHECK_EVERY_LABEL), kStates[i].label);
        EXPECT_EQ(enabled(IDC_DAYS), kStates[i].combo);
        EXPECT_EQ(enabled(IDC_INTERNET_NOTICE), kStates[i].notice);
        EXPECT_EQ(enabled(IDC_MANUAL_HINT), kStates[i].hint);
    }

    ShowPage(*dialog, 2);
    // With nothing stored for it the notify box starts ticked, so the time is enabled here; the
    // first click below unticks the box and the second ticks it again.
    EXPECT_TRUE(enabled(IDC_CHECK_TIME));
    ClickBox(Control<QCheckBox>(*dialog, IDC_NOTIFY_NEW_WALLPAPERS));
    EXPECT_FALSE(enabled(IDC_CHECK_TIME));
    EXPECT_FALSE(enabled(IDC_CHECK_TIME_LABEL));
    ClickBox(Control<QCheckBox>(*dialog, IDC_NOTIFY_NEW_WALLPAPERS));
    EXPECT_TRUE(enabled(IDC_CHECK_TIME));
    EXPECT_TRUE(enabled(IDC_CHECK_TIME_LABEL));
}

// Tab goes from the tree into the page it shows, and from the page's last
// control on to Help, OK and Cancel, as the dialog reads from left to right.
TEST_F(SettingsDialogTest, TabGoesFromTheTreeIntoTheShownPageThenToTheButtons)
{
    auto dialog = Open();
    auto* tree = dialog->Item<QTreeWidget>(IDC_PAGE_TREE);
    for (int row : {0, 1, 2, 3}) {
        SCOPED_TRACE(row);
        ShowPage(*dialog, row);
        QWidget* page = dialog->Pages()[row].page;
        // Each page starts over from the tree, as the round before left the focus on the Help
        // button.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Tab);
        // Must stop the test on null, since the lines below use the focus widget without a check.
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_TRUE(page->isAncestorOf(dialog->focusWidget())) << dialog->focusWidget()->objectName().toStdString();
        // On through the page to the buttons below it.
        for (int i = 0; i < 10 && page->isAncestorOf(dialog->focusWidget()); ++i)
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        // The loop above gives up after ten Tabs, so a page that never lets go of the focus fails
        // here instead of hanging the test. A page with more than ten Tab stops would need a
        // higher limit.
        EXPECT_EQ(dialog->focusWidget(), dialog->Item(IDC_HELP_BUTTON))
            << dialog->focusWidget()->objectName().toStdString();
    }
}

TEST_F(SettingsDialogTest, HelpButtonAndF1OpenTheDialogsTopic)
{
    auto dialog = Open();
    ClickId(dialog.get(), IDC_HELP_BUTTON);
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    const QList<FakeHelpViewer::Call> calls = m_help->Calls();
    // Stops the test unless there are exactly two calls, because both are read by index below.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].context, IDD_SETTINGS);
    EXPECT_EQ(calls[1].context, IDD_SETTINGS);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SettingsDialogTest, FrameHookRunsTheDialogModally)
{
    FrameDialogs hooks;
    InstallSettingsDialogHook(hooks);
    ASSERT_TRUE(hooks.runSettings);
    CMainFrame frame(m_engineState);
    ModalDriver driver;
    // The step has to be queued before runSettings() is called: that call returns only when the
    // dialog has closed, so nothing after it could click OK.
    driver.Then([](QWidget* window) {
        ClickBox(window->findChild<QCheckBox*>(QString::number(IDC_START_AT_LOG_ON)));
        ClickId(window, IDOK);
    });
    hooks.runSettings(frame);
    // Shows that the queued step really ran; the titles then show that Settings was the only
    // window met.
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(driver.titles, QStringList{"Settings"});
    EXPECT_EQ(Stored(Setting::Settings::StartAtWindowsLogOn), 0);
}

} // namespace

TEST_F(SettingsDialogTest, StartAtLogOnWritesAndRemovesTheSessionsAutostartEntry)
{
    TestEnv env;
    const QString entry = env.ConfigHome() + "/autostart/orvela.desktop";
    struct Step
    {
        int stored;   // the value before the dialog opens
        bool present; // the entry afterwards
    };
    // Unchecking a checked box removes the entry; checking again writes it.
    for (const Step& step : {Step{1, false}, Step{0, true}}) {
        SCOPED_TRACE(step.stored);
        WriteProfileInt(Setting::Settings::StartAtWindowsLogOn, step.stored);
        auto dialog = Open();
        EXPECT_EQ(Control<QCheckBox>(*dialog, IDC_START_AT_LOG_ON)->text(), QStringLiteral("Start at log on"));
        ClickBox(Control<QCheckBox>(*dialog, IDC_START_AT_LOG_ON));
        ClickId(dialog.get(), IDOK);
        EXPECT_EQ(QFileInfo::exists(entry), step.present);
    }
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    // The line breaks on both sides make this match a whole line, not the start of a longer one.
    // The pattern for Exec does the same, and asks for a path with a slash and no spaces, followed
    // by /startup as the only argument.
    EXPECT_TRUE(text.contains("\nType=Application\n")) << text.toStdString();
    // The session starts the program hidden in the tray.
    EXPECT_TRUE(QRegularExpression("\nExec=\\S*/\\S+ /startup\n").match(text).hasMatch()) << text.toStdString();
}
