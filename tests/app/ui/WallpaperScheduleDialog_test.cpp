// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The schedule dialog driven as the user drives it: it opens on the stored
// schedule, keeps the interval at 5 seconds or more while typing, reports bad
// entries with the class library's message, stores the three values on OK
// only, and the frame's timers follow a changed schedule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperScheduleDialog.h"
#include "app/frame/FrameIds.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TestEnv.h"

namespace {

// Runs the schedule dialog against stored settings and checks both directions: what the widgets
// show after opening, and what the settings hold after OK or Cancel. A test writes a mode, an
// interval and a time of day with Store, builds the dialog, works its widgets with simulated
// clicks and keys, and reads the results through GetProfileInt and the message-box log of m_env.
// Store has to run before the dialog is built, because the dialog opens on the values stored at
// that moment. GoogleTest makes a new fixture for each test, while resources, title, queued
// answers and the help hook belong to the process and are set or put back explicitly.
class WallpaperScheduleDialogTest : public ::testing::Test
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no dialog is built without its
    // resources. The title set here is the first field of each logged message, as in
    // "Orvela|warning|...". Clearing the answers keeps one queued by an earlier test from being
    // used here.
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        ClearMessageBoxAnswers();
    }

    // Mode is 0 for never, 1 for interval and 2 for daily. The interval is in seconds and the time
    // of day in minutes after midnight, so 1110 is 18 * 60 + 30, or 18:30. Nothing is
    // range-checked, which lets tests store damaged values.
    static void Store(int mode, int interval, int everyDayAt)
    {
        WriteProfileInt(Setting::Wallpapers::Schedule, mode);
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, interval);
        WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, everyDayAt);
    }

    // Replaces the edit's text as a user does: select everything, type.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // Keys arrive one at a time, so the dialog sees each intermediate text: "1441" passes
        // through "1", "14" and "144". An empty text sends no key and leaves the old content in
        // place.
        QTest::keyClicks(edit, text);
    }

    TestEnv m_env;
};

TEST_F(WallpaperScheduleDialogTest, OpensOnTheStoredSchedule)
{
    struct Case
    {
        int mode, interval, everyDayAt;
        // The id of the one radio button expected to be checked.
        int checked;
        const char* minutes;
        const char* seconds;
        QTime time;
    };
    // The interval is split into minutes and seconds: 90 gives 1 and 30, and 86459 is 1440 * 60 +
    // 59, the most the two fields can hold. Stored intervals of 0 and 4 show as 0 and 5, the floor
    // being applied on opening. A time outside the day wraps by 1440: 2000 becomes 560, or 9:20,
    // and -60 becomes 1380, or 23:00.
    const Case cases[] = {
        {1, 60, 360, IDC_INTERVAL, "1", "0", QTime(6, 0)},
        {1, 90, 1110, IDC_INTERVAL, "1", "30", QTime(18, 30)},
        {2, 0, 1110, IDC_DAILY, "0", "5", QTime(18, 30)},
        {2, 4, 0, IDC_DAILY, "0", "5", QTime(0, 0)},
        {0, 86459, 1439, IDC_NEVER, "1440", "59", QTime(23, 59)},
        // Unknown modes open as "never"; a damaged time of day still opens.
        {7, 120, 2000, IDC_NEVER, "2", "0", QTime(9, 20)},
        {-1, 61, -60, IDC_NEVER, "1", "1", QTime(23, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " interval " << c.interval << " at " << c.everyDayAt);
        Store(c.mode, c.interval, c.everyDayAt);
        CWallpaperScheduleDialog dialog;
        dialog.show();
        // Comparing each button's state with the expected id also proves that the other two are
        // unchecked.
        for (int id : {IDC_NEVER, IDC_INTERVAL, IDC_DAILY})
            EXPECT_EQ(dialog.Item<QRadioButton>(id)->isChecked(), id == c.checked) << id;
        EXPECT_EQ(dialog.Item<QLineEdit>(IDC_MINUTES)->text(), c.minutes);
        EXPECT_EQ(dialog.Item<QLineEdit>(IDC_SECONDS)->text(), c.seconds);
        EXPECT_EQ(dialog.Item<QTimeEdit>(IDC_TIME)->time(), c.time);
        EXPECT_EQ(dialog.Item(IDC_MINUTES)->isEnabled(), c.checked == IDC_INTERVAL);
        EXPECT_EQ(dialog.Item(IDC_SECONDS)->isEnabled(), c.checked == IDC_INTERVAL);
        EXPECT_EQ(dialog.Item(IDC_TIME)->isEnabled(), c.checked == IDC_DAILY);
        EXPECT_EQ(dialog.windowTitle(), "When to update the desktop wallpaper");
    }
    // Checked after the loop, so it covers every case: damaged or too short stored values are
    // adjusted without a message.
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(WallpaperScheduleDialogTest, OptionsEnableTheirFields)
{
    // Mode 0 opens with all the fields disabled, so each field found enabled below was enabled by
    // a click.
    Store(0, 60, 360);
    CWallpaperScheduleDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.Item<QRadioButton>(IDC_INTERVAL), Qt::LeftButton);
    EXPECT_TRUE(dialog.Item(IDC_MINUTES)->isEnabled());
    EXPECT_TRUE(dialog.Item(IDC_SECONDS)->isEnabled());
    EXPECT_FALSE(dialog.Item(IDC_TIME)->isEnabled());
    QTest::mouseClick(dialog.Item<QRadioButton>(IDC_DAILY), Qt::LeftButton);
    EXPECT_FALSE(dialog.Item(IDC_MINUTES)->isEnabled());
    EXPECT_TRUE(dialog.Item(IDC_TIME)->isEnabled());
    QTest::mouseClick(dialog.Item<QRadioButton>(IDC_NEVER), Qt::LeftButton);
    EXPECT_FALSE(dialog.Item(IDC_SECONDS)->isEnabled());
    EXPECT_FALSE(dialog.Item(IDC_TIME)->isEnabled());
}

TEST_F(WallpaperScheduleDialogTest, IntervalNeverDropsBelowFiveSeconds)
{
    // 600 seconds open as 10 minutes and 0 seconds, so the first entry below is made with minutes
    // above zero, where the floor does not apply.
    Store(1, 600, 360);
    CWallpaperScheduleDialog dialog;
    dialog.show();
    // Qt gives keyboard focus only to widgets of the active window. The corrections below happen
    // when Tab leaves a field, so they depend on real focus changes.
    QApplication::setActiveWindow(&dialog);
    auto* minutes = dialog.Item<QLineEdit>(IDC_MINUTES);
    auto* seconds = dialog.Item<QLineEdit>(IDC_SECONDS);

    // With a minute or more, a short seconds value stays as typed.
    Type(seconds, "3");
    QTest::keyClick(seconds, Qt::Key_Tab);
    EXPECT_EQ(seconds->text(), "3");
    // Minutes to 0 while the seconds read 3: leaving the field makes them 5.
    Type(minutes, "0");
    QTest::keyClick(minutes, Qt::Key_Tab);
    EXPECT_EQ(minutes->text(), "0");
    EXPECT_EQ(seconds->text(), "5");
    Type(seconds, "2");
    QTest::keyClick(seconds, Qt::Key_Tab);
    EXPECT_EQ(seconds->text(), "5");
    // Two digits typed one after the other stay what was typed.
    Type(seconds, "45");
    // After the first key the field reads "4", which is below 5 with minutes at 0. Correcting it
    // at that point would change the digit before the second one arrives, so the floor has to wait
    // until the field is left.
    EXPECT_EQ(seconds->text(), "45");
    QTest::keyClick(seconds, Qt::Key_Tab);
    EXPECT_EQ(seconds->text(), "45");
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());

    // OK corrects a short interval still in the field before storing it.
    Type(seconds, "1");
    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(seconds->text(), "5");
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), 5);
}

TEST_F(WallpaperScheduleDialogTest, OkStoresAllThreeValuesWhateverTheMode)
{
    struct Case
    {
        int option;
        const char* minutes;
        const char* seconds;
        QTime time;
        int mode, interval, everyDayAt;
    };
    // Expected values follow from the fields: 1440 minutes and 59 seconds give 86459, and 18:30
    // gives 1110. The last two cases show that an interval is stored even when the chosen mode
    // does not use it.
    const Case cases[] = {
        {IDC_INTERVAL, "1440", "59", QTime(6, 0), 1, 86459, 360},
        {IDC_INTERVAL, "1", "0", QTime(0, 0), 1, 60, 0},
        {IDC_DAILY, "5", "0", QTime(18, 30), 2, 300, 1110},
        {IDC_NEVER, "0", "45", QTime(23, 59), 0, 45, 1439},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Put back for each case, so values stored by the case before cannot satisfy the checks.
        Store(1, 60, 360);
        CWallpaperScheduleDialog dialog;
        dialog.show();
        // The minute and second fields take keys only while the interval option is chosen, so it
        // is selected first and the case's own option is clicked after typing.
        QTest::mouseClick(dialog.Item<QRadioButton>(IDC_INTERVAL), Qt::LeftButton);
        Type(dialog.Item<QLineEdit>(IDC_MINUTES), c.minutes);
        Type(dialog.Item<QLineEdit>(IDC_SECONDS), c.seconds);
        QTest::mouseClick(dialog.Item<QRadioButton>(c.option), Qt::LeftButton);
        // Set from code rather than typed, which also works while the time field is disabled, as
        // it is in the interval cases.
        dialog.Item<QTimeEdit>(IDC_TIME)->setTime(c.time);
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::Schedule), c.mode);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), c.interval);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt), c.everyDayAt);
    }
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(WallpaperScheduleDialogTest, UnknownStoredModeIsWrittenBackAsNever)
{
    // Mode 9 opens as never, and OK then writes 0 in its place. The other two values survive the
    // round trip: 75 is shown as 1 minute and 15 seconds and stored as 75 again.
    Store(9, 75, 700);
    CWallpaperScheduleDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::Schedule), 0);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), 75);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt), 700);
}

TEST_F(WallpaperScheduleDialogTest, BadEntriesAreReportedAndNothingIsStored)
{
    struct Case
    {
        int edit;
        const char* text;
        const char* message;
    };
    // 1441 and 60 are each one above their field's upper limit. An empty field gets a message of
    // its own, without a range.
    const Case cases[] = {
        {IDC_MINUTES, "1441", "Orvela|warning|Please enter an integer between 0 and 1440."},
        {IDC_SECONDS, "60", "Orvela|warning|Please enter an integer between 0 and 59."},
        {IDC_SECONDS, "", "Orvela|warning|Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The log would otherwise keep lines from the case before, and the check for a non-empty
        // log could pass without a new report.
        QFile::remove(m_env.MessageBoxLog());
        Store(1, 120, 360);
        CWallpaperScheduleDialog dialog;
        dialog.show();
        auto* edit = dialog.Item<QLineEdit>(c.edit);
        edit->setFocus();
        edit->selectAll();
        // Typing an empty string would send no keys, so the empty case deletes the selected text
        // with Backspace instead.
        if (*c.text)
            QTest::keyClicks(edit, c.text);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        // Reported while typing...
        ASSERT_FALSE(m_env.MessageBoxLines().isEmpty());
        EXPECT_EQ(m_env.MessageBoxLines().last(), c.message);
        // ...and again on OK, which stores nothing and keeps the dialog open.
        const qsizetype before = m_env.MessageBoxLines().size();
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(m_env.MessageBoxLines().size(), before + 1);
        EXPECT_TRUE(dialog.isVisible());
        // The rejected OK puts the focus on the field at fault.
        EXPECT_EQ(dialog.focusWidget(), edit);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::Schedule), 1);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), 120);
    }
}

TEST_F(WallpaperScheduleDialogTest, ABadEntryIsReportedOncePerChange)
{
    Store(1, 120, 360);
    CWallpaperScheduleDialog dialog;
    dialog.show();
    auto* minutes = dialog.Item<QLineEdit>(IDC_MINUTES);
    auto* seconds = dialog.Item<QLineEdit>(IDC_SECONDS);
    // Only the fourth key takes the value past 1440, as 1, 14 and 144 are in range, hence a single
    // message for four keys.
    Type(minutes, "1441");
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1);
    // Leaving the field reports nothing more.
    QTest::keyClick(minutes, Qt::Key_Tab);
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1) << m_env.MessageBoxLines().join('\n').toStdString();
    // Typing in the other field reports nothing about the first.
    Type(seconds, "30");
    QTest::keyClick(seconds, Qt::Key_Tab);
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1) << m_env.MessageBoxLines().join('\n').toStdString();
    // OK reports it once more and stores nothing.
    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(m_env.MessageBoxLines().size(), 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), 120);

    // Mended, the 5-second floor applies on OK without another message.
    Type(minutes, "0");
    Type(seconds, "2");
    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(m_env.MessageBoxLines().size(), 2);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), 5);
}

TEST_F(WallpaperScheduleDialogTest, CancelStoresNothing)
{
    // The edits below change the mode, the interval and the time, so a Cancel that stored any one
    // of them would be noticed.
    Store(2, 300, 480);
    CWallpaperScheduleDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.Item<QRadioButton>(IDC_INTERVAL), Qt::LeftButton);
    Type(dialog.Item<QLineEdit>(IDC_MINUTES), "9");
    dialog.Item<QTimeEdit>(IDC_TIME)->setTime(QTime(1, 2));
    QTest::mouseClick(dialog.Item<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::Schedule), 2);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateSecondInterval), 300);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt), 480);
}

TEST_F(WallpaperScheduleDialogTest, HelpOpensTheDialogsTopic)
{
    QList<int> contexts;
    // The hook is static and holds a reference to the local list, so it has to be removed before
    // this test returns. The inner block destroys the dialog while the hook is still set.
    ResourceDialog::SetHelpHook([&contexts](int context) { contexts << context; });
    {
        CWallpaperScheduleDialog dialog;
        dialog.show();
        QTest::mouseClick(dialog.Item<QPushButton>(IDC_HELP_BUTTON), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_TRUE(dialog.isVisible());
    }
    ResourceDialog::SetHelpHook({});
    // The button and F1 each report the dialog's own resource id once.
    EXPECT_EQ(contexts, (QList<int>{IDD_WALLPAPER_SCHEDULE, IDD_WALLPAPER_SCHEDULE}));
}

// The frame's schedule timers after OK: the interval timer 1002 shows what
// was re-armed (its interval), the daily timer 1003 checks each minute.
TEST_F(WallpaperScheduleDialogTest, FrameTimersFollowAChangedSchedule)
{
    // Timer intervals are in milliseconds, so a stored 90 shows as 90000 once re-armed. Never
    // stops timer 1002, and daily stops it and arms 1003. An unknown mode leaves the timers alone:
    // with mode 5 and 90 seconds stored, 1002 stays at 60000.
    struct Case
    {
        const char* name;
        WallpaperScheduleValues before, after;
        int intervalMs; // 1002 afterwards (0: not armed)
        bool daily;     // 1003 armed afterwards
    };
    // The frame starts with 1002 armed for 60 s while the store already
    // holds the new values: only a re-arm picks them up.
    const Case cases[] = {
        {"unchanged", {1, 60, 360}, {1, 60, 360}, 60000, false},
        {"new interval", {1, 60, 360}, {1, 90, 360}, 90000, false},
        {"new time while on interval", {1, 60, 360}, {1, 60, 400}, 60000, false},
        {"to never", {1, 60, 360}, {0, 60, 360}, 0, false},
        {"to daily", {1, 60, 360}, {2, 60, 360}, 0, true},
        {"unknown mode", {1, 60, 360}, {5, 90, 360}, 60000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each case, so that no timer carries over from the one before.
        CMainFrame frame(m_engineState);
        Store(1, 60, 360);
        frame.StartScheduleTimer();
        ASSERT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 60000);
        Store(c.after.mode, c.after.mode == 1 && c.after.secondInterval == 60 ? 45 : c.after.secondInterval,
              c.after.everyDayAt);
        if (c.after.mode == 1 && c.after.secondInterval == 60)
            Store(c.after.mode, 60, c.after.everyDayAt);
        // Called directly with the old and new values, so the frame's reaction is tested without
        // opening the dialog.
        ApplyWallpaperScheduleChange(frame, c.before, c.after);
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), c.intervalMs);
        EXPECT_EQ(frame.Schedule().IsTimerArmed(IDT_UPDATE_DAILY), c.daily);
    }
}

TEST_F(WallpaperScheduleDialogTest, ShowsItsFrenchTexts)
{
    // Loaded before the dialog is built, so that its texts come from the French resources.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    {
        CWallpaperScheduleDialog dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Quand mettre à jour le fond d'écran");
        EXPECT_EQ(dialog.Item<QRadioButton>(IDC_NEVER)->text(),
                  "Ne jamais mettre à jour automatiquement mon fond d'écran");
    }
    // The language applies to the whole process, and other tests compare English texts. The dialog
    // is already destroyed when the resources change back.
    UseEnglishResources();
}

} // namespace
