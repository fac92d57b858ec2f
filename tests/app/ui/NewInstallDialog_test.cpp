// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The first-run wizard walked through as the user walks through it: its
// pages and buttons, the schedule text and the schedule dialog behind it,
// and the screensaver choice that takes effect at each click.
#include <gtest/gtest.h>

#include <QApplication>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/wizard/NewInstallDialog.h"
#include "app/wizard/NewInstallScreensaverPage.h"
#include "app/wizard/NewInstallWallpaperPage.h"
#include "app/wizard/WizardPage.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/core/Locations.h"
#include "platform/resources/Resources.h"
#include "tests/app/ui/ToolDialogsDriver.h"
#include "tests/support/TestEnv.h"

namespace {

// Drives the real wizard with simulated clicks and keys, then compares what its widgets show with
// the stored settings and the system screensaver path. SetUp loads the resources and puts two
// screensaver files in the Windows folder. Tests that need a certain setting store it first, then
// open the wizard with OpenAt, which steps forward with Next to pages numbered from 0. Controls
// are found by object name, which is their resource id written as a decimal number. Settings
// dialogs opened from a page, and the modal run of the wizard itself, are handled by steps queued
// in a ModalDriver beforehand.
class NewInstallDialogTest : public ::testing::Test
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        // Fatal assertions: when the resources or the folder are missing, GoogleTest skips the
        // test body instead of running it on a half-made fixture.
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        ASSERT_TRUE(QDir().mkpath(Locations::WindowsFolder()));
        m_own = MakeScreensaver(QStringLiteral("Orvela.scr"));
        m_other = MakeScreensaver(QStringLiteral("Ribbons.scr"));
    }

    // Opening for writing is enough to create the file; it stays empty and is closed when the
    // QFile goes out of scope. A failed open is reported, but the path is returned all the same.
    QString MakeScreensaver(const QString& name)
    {
        const QString path = Locations::WindowsFolder() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Looks among the wizard's direct children only, so a control inside a page that has the same
    // id cannot be taken for a wizard button. The result is null when there is no such button.
    static QPushButton* Button(CNewInstallDialog& wizard, int id)
    {
        return wizard.findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
    }

    static QString ScheduleShown(CNewInstallDialog& wizard)
    {
        return wizard.GetPage(1)->findChild<QLabel*>(QString::number(IDC_SCHEDULE_TEXT))->text();
    }

    // The screensaver page need not be the active one: the Enter test reads this box while other
    // pages are showing, and again after the wizard has closed.
    static QCheckBox* OwnBox(CNewInstallDialog& wizard)
    {
        return wizard.GetPage(2)->findChild<QCheckBox*>(QString::number(IDC_USE_OWN_SCREENSAVER));
    }

    // Opens the wizard and goes to a page with Next, as the user does.
    std::unique_ptr<CNewInstallDialog> OpenAt(int page)
    {
        auto wizard = std::make_unique<CNewInstallDialog>();
        wizard->show();
        // One click for each page, so page 0 needs none and page 2 takes two.
        for (int i = 0; i < page; ++i)
            QTest::mouseClick(Button(*wizard, ID_WIZNEXT), Qt::LeftButton);
        // ASSERT_EQ cannot be used in a function that returns a value, so a wrong page is reported
        // here and the wizard is still handed to the caller.
        EXPECT_EQ(wizard->GetActiveIndex(), page);
        return wizard;
    }

    TestEnv m_env;
    QString m_own;
    QString m_other;
};

TEST_F(NewInstallDialogTest, BackNextAndFinishWalkThroughTheFourPages)
{
    auto wizard = OpenAt(0);
    struct PageState
    {
        const char* title;
        bool back;
        bool next;
        bool finish;
    };
    const PageState kPages[] = {
        {"New installation setup: Information", false, true, false},
        {"New installation setup: Desktop wallpaper", true, true, false},
        {"New installation setup: Screensavers", true, true, false},
        {"New installation setup: Finish", true, false, true},
    };
    auto check = [&](int index) {
        SCOPED_TRACE(index);
        const PageState& state = kPages[index];
        EXPECT_EQ(wizard->GetActiveIndex(), index);
        EXPECT_EQ(wizard->windowTitle(), QString::fromUtf8(state.title));
        EXPECT_TRUE(wizard->GetPage(index)->isVisible());
        // On the first page Back stays in place but is disabled, while Next and Finish take turns
        // by being shown and hidden.
        EXPECT_EQ(Button(*wizard, ID_WIZBACK)->isEnabled(), state.back);
        EXPECT_EQ(Button(*wizard, ID_WIZNEXT)->isVisible(), state.next);
        EXPECT_EQ(Button(*wizard, ID_WIZFINISH)->isVisible(), state.finish);
        EXPECT_FALSE(Button(*wizard, IDCANCEL)->isVisible());
        EXPECT_FALSE(Button(*wizard, IDHELP)->isVisible());
    };
    // Next is clicked after pages 0, 1 and 2 only, which leaves the wizard on page 3, where Next
    // is hidden.
    for (int i = 0; i < 4; ++i) {
        check(i);
        if (i < 3)
            QTest::mouseClick(Button(*wizard, ID_WIZNEXT), Qt::LeftButton);
    }
    // Going back from the last page must bring Next back and hide Finish again, which a walk in
    // one direction would not show.
    QTest::mouseClick(Button(*wizard, ID_WIZBACK), Qt::LeftButton);
    check(2);
    QTest::mouseClick(Button(*wizard, ID_WIZNEXT), Qt::LeftButton);
    QTest::mouseClick(Button(*wizard, ID_WIZFINISH), Qt::LeftButton);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

// Walking through with Return: the focus passes from Next to Finish on the
// last page, so Return finishes instead of going back.
TEST_F(NewInstallDialogTest, ReturnOnEveryPageEndsWithFinish)
{
    auto wizard = OpenAt(0);
    wizard->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the keys
    // below need an active window first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    Button(*wizard, ID_WIZNEXT)->setFocus();
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(wizard->GetActiveIndex(), page);
        // The focus widget is asked for anew each time, because the focus has moved to another
        // button by the time the last page is reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_EQ(wizard->GetActiveIndex(), 3);
    EXPECT_EQ(QApplication::focusWidget(), Button(*wizard, ID_WIZFINISH));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

TEST_F(NewInstallDialogTest, ScheduleTextTellsTheStoredSchedule)
{
    struct Case
    {
        int schedule;
        int interval;
        int dailyAt;
        const char* text;
    };
    // Schedule 1 counts in seconds: 90 gives 1 minute and 30 seconds. Schedule 2 counts minutes
    // from midnight: 1080 is 18 * 60, so 18:00, and 545 is 9 * 60 + 5, so 09:05; the hour stays on
    // the 24-hour clock although AM or PM follows. Schedule 0 means never, and an unknown value
    // such as 5 gives no text. The last valid minute of a day is 1439, so 1440 is just out of
    // range.
    const Case kCases[] = {
        {1, 90, 360, "Change my desktop wallpaper every 1 minute(s) and 30 second(s)."},
        {1, 60, 360, "Change my desktop wallpaper every 1 minute(s) and 0 second(s)."},
        {2, 60, 1080, "Change my desktop wallpaper every day at 18:00 PM."},
        {2, 60, 545, "Change my desktop wallpaper every day at 09:05 AM."},
        {2, 60, 0, "Change my desktop wallpaper every day at 00:00 AM."},
        {0, 60, 360, "The desktop wallpaper is never updated automatically."},
        {5, 60, 360, ""},
        // A damaged time of day shows no time, and nothing fails.
        {2, 60, 1440, "Change my desktop wallpaper every day at ."},
        {2, 60, -30, "Change my desktop wallpaper every day at ."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // All three values are written for every case, so nothing is left over from the case
        // before, and they are stored before the wizard is made.
        WriteProfileInt(Setting::Wallpapers::Schedule, c.schedule);
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.interval);
        WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, c.dailyAt);
        auto wizard = OpenAt(1);
        EXPECT_EQ(ScheduleShown(*wizard), QString::fromUtf8(c.text));
    }
}

TEST_F(NewInstallDialogTest, WhenToUpdateRunsTheScheduleDialogWhichStoresTheSchedule)
{
    WriteProfileInt(Setting::Wallpapers::Schedule, 1);
    WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, 90);
    auto wizard = OpenAt(1);
    const QString before = ScheduleShown(*wizard);
    QWidget* page = wizard->GetPage(1);

    // The user picks "never", then thinks better of it.
    ModalDriver driver;
    // Queued before the click, because the dialog is modal and has to be worked while that click
    // is still being handled.
    driver.Then([](QWidget* schedule) {
        ClickBox(schedule->findChild<QRadioButton*>(QString::number(IDC_NEVER)));
        ClickId(schedule, IDCANCEL);
    });
    ClickId(page, IDC_WHEN_TO_UPDATE);
    // Without this check the two below would also pass if the dialog had never opened, since they
    // expect nothing to have changed.
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(ScheduleShown(*wizard), before);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::Schedule), 1);

    driver.Then([](QWidget* schedule) {
        ClickBox(schedule->findChild<QRadioButton*>(QString::number(IDC_NEVER)));
        ClickId(schedule, IDOK);
    });
    ClickId(page, IDC_WHEN_TO_UPDATE);
    EXPECT_TRUE(driver.AllUsed());
    // The driver collects titles over both runs, hence the same title twice.
    EXPECT_EQ(driver.titles,
              (QStringList{"When to update the desktop wallpaper", "When to update the desktop wallpaper"}));
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::Schedule), 0);
    // The text on the page that is still open follows the new schedule, without the wizard being
    // opened again.
    EXPECT_EQ(ScheduleShown(*wizard), QStringLiteral("The desktop wallpaper is never updated automatically."));
}

TEST_F(NewInstallDialogTest, EachClickOfTheBoxSetsTheSystemScreensaver)
{
    struct Case
    {
        const char* name;
        bool startWithOwn;
        // The system screensaver after each click: "own", "other" or "".
        QStringList afterClicks;
    };
    // Clearing the box puts back the screensaver that was set before ours. When ours was set from
    // the start there is none to go back to, so clearing leaves no screensaver, and the next click
    // sets ours again.
    const Case kCases[] = {
        {"another screensaver set", false, {"own", "other", "own", "other"}},
        {"ours already set", true, {"", "own", ""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetSystemScreensaverPath(c.startWithOwn ? m_own : m_other);
        auto wizard = OpenAt(2);
        QCheckBox* box = OwnBox(*wizard);
        // The box opens showing the system's present state, before any click.
        EXPECT_EQ(box->isChecked(), c.startWithOwn);
        for (int i = 0; i < c.afterClicks.size(); ++i) {
            SCOPED_TRACE(i);
            ClickBox(box);
            const QString& expected = c.afterClicks[i];
            const QString path = expected == "own" ? m_own : expected == "other" ? m_other : QString();
            EXPECT_EQ(GetSystemScreensaverPath(), path);
            EXPECT_EQ(box->isChecked(), expected == "own");
        }
    }
}

TEST_F(NewInstallDialogTest, EscapeKeepsTheChoiceAlreadyMade)
{
    SetSystemScreensaverPath(m_other);
    auto wizard = OpenAt(2);
    ClickBox(OwnBox(*wizard));
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    // Rejected does not mean undone: the click took effect at once, and Escape only closes the
    // wizard.
    EXPECT_EQ(GetSystemScreensaverPath(), m_own);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);
}

// At the first start the main window is not shown yet: the wizard comes up
// in the middle of the screen, not over the hidden window's corner.
TEST_F(NewInstallDialogTest, OpensInTheMiddleOfTheScreen)
{
    for (const bool withFrame : {true, false}) {
        SCOPED_TRACE(withFrame ? "hidden main window as parent" : "no parent");
        CMainFrame frame(m_engineState);
        // The frame is made in both passes, so only the parent differs. The wizard is declared
        // after it and so destroyed first; the other way round, the frame would delete a child
        // that lives on the stack.
        CNewInstallDialog wizard(withFrame ? &frame : nullptr);
        wizard.show();
        ASSERT_NE(wizard.screen(), nullptr);
        const QPoint middle = wizard.screen()->availableGeometry().center();
        // Manhattan length adds both offsets: 1 across and 2 down gives 3 and passes, 3 and 2
        // gives 5 and fails. The slack leaves room for rounding.
        EXPECT_LE((wizard.geometry().center() - middle).manhattanLength(), 4)
            << wizard.geometry().x() << "," << wizard.geometry().y();
    }
}

TEST_F(NewInstallDialogTest, FrameHookRunsTheWizardModally)
{
    FrameDialogs hooks;
    InstallFirstRunWizardHook(hooks);
    ASSERT_TRUE(hooks.runFirstRunWizard);
    CMainFrame frame(m_engineState);
    ModalDriver driver;
    // The steps must be queued before the hook is called, as the call returns only once the wizard
    // has ended.
    driver.Then([](QWidget* window) {
        for (int i = 0; i < 3; ++i)
            ClickId(window, ID_WIZNEXT);
        ClickId(window, ID_WIZFINISH);
    });
    hooks.runFirstRunWizard(frame);
    EXPECT_TRUE(driver.AllUsed());
    // One window gives one title, the one it had when the driver met it, although its caption
    // changes with each page.
    EXPECT_EQ(driver.titles, QStringList{"New installation setup: Information"});
}

} // namespace

// Enter clicks the button the page offers as its default: Next on the first
// three pages, Finish on the last, never Back, wherever the focus is (the
// button last clicked, a control of the page) and however the page was
// reached.
TEST_F(NewInstallDialogTest, EnterClicksNextOnEveryPageAndFinishOnTheLast)
{
    struct Case
    {
        const char* name;
        int page;
        // The page control that has the focus (0: whatever the wizard left it on).
        int focus;
    };
    const Case kCases[] = {
        {"first page, as it opens", 0, 0},
        {"second page, reached with the mouse", 1, 0},
        {"second page, on When to update", 1, IDC_WHEN_TO_UPDATE},
        {"third page, reached with the mouse", 2, 0},
        {"third page, on the check box", 2, IDC_USE_OWN_SCREENSAVER},
        {"last page, reached with the mouse", 3, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto wizard = OpenAt(c.page);
        if (c.focus != 0)
            wizard->GetPage(c.page)->findChild<QWidget*>(QString::number(c.focus))->setFocus();
        // Remembered so that the end of the test can tell that Return, pressed with the focus on
        // the check box, moved on without toggling it.
        const bool boxChecked = OwnBox(*wizard)->isChecked();
        // Enter on each page in turn until the wizard ends.
        for (int page = c.page; page < 4; ++page) {
            SCOPED_TRACE(page);
            ASSERT_EQ(wizard->GetActiveIndex(), page);
            // The wizard's own focusWidget() names the child that has or would get the focus even
            // if the window is not active, so no wait for activation is needed here.
            QWidget* focus = wizard->focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Return);
            // Return on page 3 ends the wizard, so it is expected to stay open only after the
            // earlier pages. A case that starts on page 1 thus takes three presses.
            if (page < 3) {
                EXPECT_TRUE(wizard->isVisible());
            }
        }
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(wizard->result(), QDialog::Accepted);
        EXPECT_EQ(OwnBox(*wizard)->isChecked(), boxChecked);
    }
}
