// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The Screensavers page driven as the user drives it: the system screensaver
// mode, the screensaver chosen by hand with its live preview, settings and
// full-screen test, the idle time, and the screensaver theme lists with their
// menu. Two shell-script screensavers lie in the private Windows and System
// folders; the process starter, the display server's screensaver switch and
// the message boxes are the only fakes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "OrvelaResourceIds.h"
#include "app/controls/ScreensaverPreviewWnd.h"
#include "app/dialogs/screensaver/ScreensaverSelectionDialog.h"
#include "app/dialogs/themelists/ThemeListNameDialog.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/pages/OrvelaView.h"
#include "app/pages/PropPageScreensaversDialog.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/screensavers/ScreensaverThemeList.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

// Registry key, in the current user's hive, that holds the system's screensaver values: program,
// idle time and the on/off switch.
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
// Limit in milliseconds shared by WaitEnded, by WhenModal's search for a window and by the
// watchdog for windows nobody answers.
constexpr int kWaitMs = 5000;

// Runs action on the first modal window of type T, once it is up.
template <typename T> void WhenModal(std::function<void(T*)> action)
{
    // The timer has no parent; it deletes itself on both ways out, after the action's window was
    // found or after giving up.
    auto* timer = new QTimer;
    // The count lives on the heap because the lambda captures by value and could not change a
    // plain int.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, since an action that lets events through could
            // otherwise be started a second time by the next tick.
            timer->stop();
            timer->deleteLater();
            action(window);
        } else if (++*tries > kWaitMs / 10) {
            // 5000 / 10 allows 500 ticks of 10 ms; the next one gives up without a failure of its
            // own. The test then fails on what the action should have done.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Types a name into the theme-list name dialog and answers it.
void AnswerNameDialog(const QString& name, bool ok, QStringList* shown = nullptr)
{
    // Has to be called before the command that opens the dialog, because the modal dialog blocks
    // that call until it is answered. The name is captured by value, as the action runs after this
    // function has returned.
    WhenModal<CThemeListNameDialog>([name, ok, shown](CThemeListNameDialog* dialog) {
        auto* edit = dialog->Item<QLineEdit>(IDC_LIST_NAME);
        if (shown)
            shown->append(edit->text());
        // The edit may already hold a name, as it does when renaming; selecting it all makes the
        // typed text replace it.
        edit->selectAll();
        QTest::keyClicks(edit, name);
        dialog->Item<QAbstractButton>(ok ? IDOK : IDCANCEL)->click();
    });
}

// A test first prepares the registry values and theme lists, then calls OpenPage, whose page reads
// them, and afterwards works the controls through the helpers. Results are read back from the
// registry, from the manager in m_engineState and from the records of the two fakes. Control and
// everything built on it need an open page. Commands that open a modal dialog block, so the answer
// is queued beforehand with WhenModal or PushMessageBoxAnswer.
class ScreensaversPageTest : public ::testing::Test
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
        // Both fakes replace process-wide objects; the previous ones are kept so that TearDown can
        // put them back.
        m_previousStarter = SetCurrentProcessStarter(m_starter);
        m_previousControl = SetCurrentScreensaverControl(m_control);
        m_engineState.Screensavers().SetDataFolder(GetDataFolder());
        m_engineState.Screensavers().SetActiveThemeListName(QStringLiteral("Orvela"));
        m_a = MakeScreensaver(m_env.WindowsDir(), "a.scr");
        m_b = MakeScreensaver(m_env.SystemDir(), "b.scr");
        // The program the page has to store when the product's own mode is chosen.
        m_own = MakeScreensaver(m_env.WindowsDir(), "Orvela.scr");
        Desktop().WriteString(kDesktopKey, QStringLiteral("ScreenSaveActive"), QStringLiteral("1"));
        // 600 seconds is what the page shows as 10 minutes.
        Desktop().WriteString(kDesktopKey, QStringLiteral("ScreenSaveTimeOut"), QStringLiteral("600"));
        // A modal window that nobody answers would hold the test forever:
        // after a while it is closed and the test fails.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The time starts again whenever another window becomes modal, or none is, so a chain
            // of quickly answered dialogs never adds up to the limit. Only one and the same window
            // open for more than 5000 ms counts as forgotten.
            if (modal != m_modal) {
                m_modal = modal;
                m_modalSince.restart();
            } else if (modal && m_modalSince.elapsed() > kWaitMs) {
                ADD_FAILURE() << "a modal window stayed open: " << modal->windowTitle().toStdString();
                // Closing it lets the blocked call return, so the test ends with the failure just
                // recorded and does not hang.
                modal->close();
            }
        });
        // The timer also fires inside the event loop that a modal dialog runs, which is where it
        // is needed.
        m_watchdog.start(50);
    }

    // The watchdog stops first, and the page is destroyed while both fakes are still current, so
    // that the end of its preview goes to the fake starter.
    void TearDown() override
    {
        m_watchdog.stop();
        m_page.reset();
        ClearMessageBoxAnswers();
        UseEnglishResources();
        SetCurrentScreensaverControl(m_previousControl);
        SetCurrentProcessStarter(m_previousStarter);
    }

    static RegistryStore Desktop() { return RegistryStore(RegistryHive::CurrentUser); }

    QString MakeScreensaver(const QString& folder, const char* name)
    {
        const QString path = folder + "/" + name;
        QDir().mkpath(folder);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // When really run, the script appends its own path and arguments to argv.log, for example
        // a path ending in "a.scr /s". The fake starter runs nothing, so the log matters only
        // where a test starts a real process.
        file.write("#!/bin/sh\necho \"$0 $*\" >> \"" + (m_env.Root() + "/argv.log").toUtf8() + "\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QString StoredScreensaver() const
    {
        // The fallback text keeps a missing value apart from an empty one, which is what "(None)"
        // stores.
        return Desktop().ReadString(kDesktopKey, QStringLiteral("SCRNSAVE.EXE")).value_or(QStringLiteral("<missing>"));
    }
    QString StoredTimeOut() const
    {
        return Desktop().ReadString(kDesktopKey, QStringLiteral("ScreenSaveTimeOut")).value_or(QString());
    }

    // The frame is needed only by tests whose commands go through it: the manage dialog and the
    // add/remove dialog.
    CPropPageScreensaversDialog& OpenPage(CMainFrame* frame = nullptr)
    {
        m_page = std::make_unique<CPropPageScreensaversDialog>(m_engineState.Screensavers(), nullptr, frame);
        // The size does not change, but Qt now counts it as set explicitly and so does not adjust
        // it to the layout's size hint when the page is shown.
        m_page->resize(m_page->size());
        m_page->show();
        return *m_page;
    }

    template <typename T = QWidget> T* Control(int id) const { return m_page->Item<T>(id); }
    QComboBox* Screensavers() const { return Control<QComboBox>(IDC_SCREENSAVER_COMBO); }
    QComboBox* Lists() const { return Control<QComboBox>(IDC_THEME_LIST); }
    QString CountText() const { return Control<QLabel>(IDC_SCREENSAVER_COUNT)->text(); }

    // Clicks a button where its box or text lies (a radio button takes
    // clicks only there).
    void Click(int id) const
    {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // Chooses an item of a combo box with the keyboard, as a user does.
    static void Choose(QComboBox* combo, int index)
    {
        // A disabled combo box ignores keys, so the choice would silently not happen.
        ASSERT_TRUE(combo->isEnabled());
        ASSERT_TRUE(index >= 0 && index < combo->count());
        combo->setFocus();
        // Setting the index from code is not a user's choice to Qt; only the key press is. The
        // combo is therefore put next to the target first: index 2 is reached by setting 1 and
        // pressing Down, index 0 by setting 1 and pressing Up. The box needs at least two items
        // for that.
        if (index > 0) {
            combo->setCurrentIndex(index - 1);
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            combo->setCurrentIndex(1);
            QTest::keyClick(combo, Qt::Key_Up);
        }
        ASSERT_EQ(combo->currentIndex(), index);
    }
    static void ChooseText(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        Choose(combo, index);
    }

    // Chooses a command in the theme-list menu button's menu.
    void ChooseMenuCommand(int id)
    {
        auto* button = Control<MenuButton>(IDC_THEME_LIST_MENU);
        ASSERT_TRUE(button && button->Menu());
        QAction* wanted = nullptr;
        for (QAction* action : button->Menu()->actions())
            if (action->data().toInt() == id)
                wanted = action;
        ASSERT_TRUE(wanted);
        // Queued before the click, because the open menu can hold the click until it closes. The
        // step runs as soon as the menu's event loop does.
        QTimer::singleShot(0, [wanted] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // No menu came up; the checks after the command will show it.
            if (!menu)
                return;
            menu->setActiveAction(wanted);
            QTest::keyClick(menu, Qt::Key_Return);
            // Return on a disabled command leaves the menu open, and the click below would then
            // not come back.
            if (menu->isVisible())
                menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }

    bool MenuItemEnabled(int id) const
    {
        for (QAction* action : Control<MenuButton>(IDC_THEME_LIST_MENU)->Menu()->actions())
            if (action->data().toInt() == id)
                return action->isEnabled();
        // An unknown id is a failure of its own, so it cannot pass for a disabled item.
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }

    QList<FakeProcessStarter::Call> Calls() const { return m_starter->Calls(); }
    QString FrameId() const { return QString::number(Control(IDC_SCREENSAVER_PREVIEW_FRAME)->winId()); }

    // The preview processes that have been ended, once the ending (done off
    // the user-interface thread) has come through.
    bool WaitEnded(qsizetype count) const
    {
        // At least count, since Ended() holds the processes of the whole test; the waits below
        // therefore count up from 1 to 3 within one test.
        return WaitUntil([&] { return m_starter->Ended().size() >= count; }, kWaitMs);
    }

    TestEnv m_env;
    std::shared_ptr<FakeProcessStarter> m_starter = std::make_shared<FakeProcessStarter>();
    std::shared_ptr<FakeScreensaverControl> m_control = std::make_shared<FakeScreensaverControl>();
    std::shared_ptr<IProcessStarter> m_previousStarter;
    std::shared_ptr<IScreensaverControl> m_previousControl;
    std::unique_ptr<CPropPageScreensaversDialog> m_page;
    QString m_a, m_b, m_own;
    // Runs from the end of SetUp to the start of TearDown.
    QTimer m_watchdog;
    // Becomes null when the window is deleted, so a new dialog at the same address is not taken
    // for the old one.
    QPointer<QWidget> m_modal;
    // Time since the window in m_modal became the modal one.
    QElapsedTimer m_modalSince;
};

TEST_F(ScreensaversPageTest, OwnScreensaverModeShowsNoChoiceAndNoPreview)
{
    // The mode is not set anywhere else: the page derives it from the stored screensaver path.
    SetSystemScreensaverPath(m_own);
    OpenPage();
    EXPECT_TRUE(Control<QAbstractButton>(IDC_USE_ORVELA)->isChecked());
    EXPECT_FALSE(Control<QAbstractButton>(IDC_SELECT_MANUALLY)->isChecked());
    // The product's own screensaver is never offered; the others are, by name.
    ASSERT_EQ(Screensavers()->count(), 3);
    EXPECT_EQ(Screensavers()->itemText(0), "(None)");
    EXPECT_EQ(Screensavers()->itemText(1), "a");
    EXPECT_EQ(Screensavers()->itemText(2), "b");
    EXPECT_EQ(Screensavers()->currentIndex(), 0);
    EXPECT_FALSE(Screensavers()->isEnabled());
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_FALSE(Control(IDC_PREVIEW_BUTTON)->isEnabled());
    EXPECT_EQ(m_page->PreviewWindow(), nullptr);
    EXPECT_TRUE(Calls().isEmpty());
    // 600 seconds from SetUp, divided by 60.
    EXPECT_EQ(Control<QLineEdit>(IDC_WAIT_MINUTES)->text(), "10");

    // Choosing by hand starts from "(None)": no screensaver until one is chosen.
    Click(IDC_SELECT_MANUALLY);
    // Empty and not "<missing>": the value is written, with no program in it.
    EXPECT_EQ(StoredScreensaver(), "");
    EXPECT_TRUE(Screensavers()->isEnabled());
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(ScreensaversPageTest, AScreensaverChosenByHandIsPreviewedInTheMonitorPicture)
{
    SetSystemScreensaverPath(m_b);
    OpenPage();
    EXPECT_TRUE(Control<QAbstractButton>(IDC_SELECT_MANUALLY)->isChecked());
    EXPECT_EQ(Screensavers()->currentText(), "b");
    EXPECT_TRUE(Screensavers()->isEnabled());
    EXPECT_TRUE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_TRUE(Control(IDC_PREVIEW_BUTTON)->isEnabled());

    // Opening the page is enough to start the preview; nothing has been clicked yet.
    ASSERT_EQ(Calls().size(), 1);
    EXPECT_EQ(Calls()[0].program, m_b);
    EXPECT_EQ(Calls()[0].arguments, QStringList({"/p", FrameId()}));
    // The black preview window covers the screen of the monitor picture.
    CScreensaverPreviewWnd* preview = m_page->PreviewWindow();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parentWidget(), Control(IDC_SCREENSAVER_PREVIEW_FRAME));
    EXPECT_EQ(Control(IDC_SCREENSAVER_PREVIEW_FRAME)->size(), QSize(152, 112));
    EXPECT_EQ(Control(IDC_SCREENSAVER_PREVIEW_FRAME)->pos(), Control(IDC_MONITOR_PICTURE)->pos() + QPoint(11, 15));
    // The preview lies at the frame's origin and has its full size, so no edge of the frame shows.
    EXPECT_EQ(preview->geometry(), Control(IDC_SCREENSAVER_PREVIEW_FRAME)->rect());

    // Leaving the page ends the preview process.
    const ProcessId process = preview->Process();
    m_page.reset();
    ASSERT_TRUE(WaitEnded(1));
    // The whole list is compared: one process ended, and it is the one that ran in the preview.
    EXPECT_EQ(m_starter->Ended(), QList<ProcessId>({process}));
}

TEST_F(ScreensaversPageTest, ASystemScreensaverOutsideTheFoldersShowsNone)
{
    const QString elsewhere = MakeScreensaver(m_env.Root() + "/elsewhere", "c.scr");
    SetSystemScreensaverPath(elsewhere);
    OpenPage();
    EXPECT_TRUE(Control<QAbstractButton>(IDC_SELECT_MANUALLY)->isChecked());
    EXPECT_EQ(Screensavers()->currentIndex(), 0);
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_TRUE(Calls().isEmpty());
    // Opening the page must not replace a path it cannot show.
    EXPECT_EQ(StoredScreensaver(), elsewhere);

    // Pressing the radio again stores the shown choice: no screensaver.
    Click(IDC_SELECT_MANUALLY);
    EXPECT_EQ(StoredScreensaver(), "");
}

// Every choice of mode and screensaver is stored at once; ScreenSaveActive
// is left to the frame's commands.
TEST_F(ScreensaversPageTest, ModeAndScreensaverChoicesAreStoredAtOnce)
{
    SetSystemScreensaverPath(m_a);
    OpenPage();
    ASSERT_EQ(Calls().size(), 1);

    // The theme-list mode: the product's screensaver of the Windows folder.
    Click(IDC_USE_ORVELA);
    // The full path of Orvela.scr in the Windows folder, the third file made in SetUp.
    EXPECT_EQ(StoredScreensaver(), m_own);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);
    EXPECT_FALSE(Screensavers()->isEnabled());
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_EQ(m_page->PreviewWindow(), nullptr);
    ASSERT_TRUE(WaitEnded(1));

    // Back to a choice by hand: the screensaver the combo still shows.
    Click(IDC_SELECT_MANUALLY);
    // The combo kept "a" while it was disabled, so going back restores that choice and starts its
    // preview again as the second call.
    EXPECT_EQ(StoredScreensaver(), m_a);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOther);
    EXPECT_TRUE(Screensavers()->isEnabled());
    EXPECT_TRUE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    ASSERT_EQ(Calls().size(), 2);
    EXPECT_EQ(Calls()[1].program, m_a);

    Choose(Screensavers(), 2);
    // The combo stood at index 1, so one Down chose "b".
    EXPECT_EQ(StoredScreensaver(), m_b);
    EXPECT_TRUE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_TRUE(Control(IDC_PREVIEW_BUTTON)->isEnabled());
    // The preview of the second call has ended; the first one ended with the change of mode.
    ASSERT_TRUE(WaitEnded(2));
    ASSERT_EQ(Calls().size(), 3);
    EXPECT_EQ(Calls()[2].program, m_b);
    EXPECT_EQ(Calls()[2].arguments, QStringList({"/p", FrameId()}));

    // "(None)": no screensaver at all.
    Choose(Screensavers(), 0);
    EXPECT_EQ(StoredScreensaver(), "");
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_FALSE(Control(IDC_PREVIEW_BUTTON)->isEnabled());
    EXPECT_EQ(m_page->PreviewWindow(), nullptr);
    ASSERT_TRUE(WaitEnded(3));
    // On its way to "(None)" the combo was set to "a" from code. The count is still 3, so only the
    // user's choice starts a preview.
    EXPECT_EQ(Calls().size(), 3);

    // Still the value from SetUp, after every change of mode and program above.
    EXPECT_EQ(Desktop().ReadString(kDesktopKey, QStringLiteral("ScreenSaveActive")), QStringLiteral("1"));
}

TEST_F(ScreensaversPageTest, ParametersAndPreviewStartTheChosenScreensaver)
{
    SetSystemScreensaverPath(m_a);
    OpenPage();
    ASSERT_TRUE(m_page->PreviewWindow());

    Click(IDC_SCREENSAVER_SETTINGS);
    // Call 0 is the embedded preview started by opening the page, so the settings are call 1.
    ASSERT_EQ(Calls().size(), 2);
    EXPECT_EQ(Calls()[1].program, m_a);
    // The settings belong to the page's window, not to the preview frame whose id goes with "/p".
    EXPECT_EQ(Calls()[1].arguments, QStringList({"/c", QString::number(m_page->winId())}));
    // The settings run beside the embedded preview.
    EXPECT_TRUE(m_page->PreviewWindow());

    Click(IDC_PREVIEW_BUTTON);
    ASSERT_EQ(Calls().size(), 3);
    EXPECT_EQ(Calls()[2].program, m_a);
    EXPECT_EQ(Calls()[2].arguments, QStringList({"/s"}));
    // The full-screen test ends the embedded preview, which stays stopped.
    EXPECT_EQ(m_page->PreviewWindow(), nullptr);
    ASSERT_TRUE(WaitEnded(1));
    // Leaves time for a preview that wrongly starts again to be recorded.
    QTest::qWait(50);
    EXPECT_EQ(Calls().size(), 3);
}

TEST_F(ScreensaversPageTest, AFailedStartShowsNothing)
{
    // Set before the page opens, so that its first preview fails as well.
    m_starter->SetStartSucceeds(false);
    SetSystemScreensaverPath(m_a);
    OpenPage();
    Click(IDC_SCREENSAVER_SETTINGS);
    Click(IDC_PREVIEW_BUTTON);
    // The fake records failed attempts too: "/p" on opening, then "/c" and "/s" from the two
    // buttons.
    EXPECT_EQ(Calls().size(), 3);
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
    m_page.reset();
    QTest::qWait(50);
    // Nothing was started, so closing the page must not try to end a process.
    EXPECT_TRUE(m_starter->Ended().isEmpty());
}

// One entry of the idle time: the text typed in minutes, the text the edit then shows, and the
// seconds stored in the registry as text.
struct WaitCase
{
    const char* typed;
    const char* shown;
    const char* stored;
};

TEST_F(ScreensaversPageTest, TheIdleTimeIsStoredInSecondsWithinItsRange)
{
    // Minutes are held between 1 and 9999 and stored times 60: 15 gives 900, 0 is raised to 1 and
    // gives 60, 12000 is lowered to 9999 and gives 599940. The last two cases are the limits
    // themselves, which pass unchanged.
    constexpr WaitCase kCases[] = {
        {"15", "15", "900"},        {"0", "1", "60"}, {"12000", "9999", "599940"},
        {"9999", "9999", "599940"}, {"1", "1", "60"},
    };
    OpenPage();
    auto* edit = Control<QLineEdit>(IDC_WAIT_MINUTES);
    for (const WaitCase& c : kCases) {
        SCOPED_TRACE(c.typed);
        edit->setFocus();
        // Without this the digits would be added to the previous case's text.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // Checked with the focus still in the edit: the value is corrected and stored while
        // typing, not on leaving the field.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(StoredTimeOut(), QString::fromLatin1(c.stored));
        // The display server's screensaver follows, switched on as stored.
        ASSERT_FALSE(m_control->AppliedSettings().isEmpty());
        EXPECT_TRUE(m_control->AppliedSettings().last().active);
        // The display server gets the same number of seconds as the registry, after correction.
        EXPECT_EQ(m_control->AppliedSettings().last().timeoutSeconds, QString::fromLatin1(c.stored).toInt());
    }
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(ScreensaversPageTest, TheArrowsStoreTheIdleTimeAndAWrongTextStoresNothing)
{
    // Switched off before the page opens, to see that a new idle time does not switch the
    // screensaver on.
    Desktop().WriteString(kDesktopKey, QStringLiteral("ScreenSaveActive"), QStringLiteral("0"));
    OpenPage();
    auto* edit = Control<QLineEdit>(IDC_WAIT_MINUTES);
    ASSERT_EQ(edit->text(), "10");
    const QList<QToolButton*> arrows = Control(IDC_WAIT_SPIN)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "11");
    // One step up from 10 is 11 minutes, and 11 * 60 is 660.
    EXPECT_EQ(StoredTimeOut(), "660");
    ASSERT_FALSE(m_control->AppliedSettings().isEmpty());
    // The stored "0" is passed on together with the new time.
    EXPECT_FALSE(m_control->AppliedSettings().last().active);

    // Clearing the edit brings the data-exchange message; the stored time stays.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(StoredTimeOut(), "660");
    ASSERT_EQ(m_env.MessageBoxLines().size(), 1);
    // The title is the one given to SetAppTitle in SetUp.
    EXPECT_TRUE(m_env.MessageBoxLines()[0].startsWith("Orvela|"));
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(StoredTimeOut(), "660");
    // A letter is refused like the empty text, with a message of its own, and 660 stays stored.
    EXPECT_EQ(m_env.MessageBoxLines().size(), 2);
}

TEST_F(ScreensaversPageTest, SelectingAListMakesItActiveAndCountsItsScreensavers)
{
    ASSERT_TRUE(CreateScreensaverThemeList(m_engineState.Screensavers(), "Work"));
    CScreensaverThemeList work(GetDataFolder());
    // A list file names the screensavers left out, so "Work" keeps 2 - 1 = 1 active one.
    work.AddPath(CScreensaverPath(m_a, QString(), false));
    ASSERT_TRUE(work.Save("Work"));

    OpenPage();
    ASSERT_EQ(Lists()->count(), 2);
    EXPECT_EQ(Lists()->itemText(0), "Orvela");
    EXPECT_EQ(Lists()->itemText(1), "Work");
    EXPECT_EQ(Lists()->currentText(), "Orvela");
    EXPECT_EQ(CountText(), "There are 2 active screensavers in this screensaver theme list.");
    // The default list can be neither deleted nor renamed; adding a list is possible whichever one
    // is selected.
    EXPECT_FALSE(MenuItemEnabled(ID_DELETE_SCREENSAVER_THEME_LIST));
    EXPECT_FALSE(MenuItemEnabled(ID_RENAME_SCREENSAVER_THEME_LIST));
    EXPECT_TRUE(MenuItemEnabled(ID_ADD_SCREENSAVER_THEME_LIST));

    ChooseText(Lists(), "Work");
    EXPECT_EQ(m_engineState.Screensavers().GetActiveThemeListName(), "Work");
    // The choice has to reach both the running manager and the stored setting.
    EXPECT_EQ(GetActiveScreensaverThemeList(), "Work");
    EXPECT_EQ(CountText(), "There are 1 active screensavers in this screensaver theme list.");
    EXPECT_TRUE(MenuItemEnabled(ID_DELETE_SCREENSAVER_THEME_LIST));
    EXPECT_TRUE(MenuItemEnabled(ID_RENAME_SCREENSAVER_THEME_LIST));
}

TEST_F(ScreensaversPageTest, DeletingTheActiveListAsksAndFallsBackToTheDefault)
{
    ASSERT_TRUE(CreateScreensaverThemeList(m_engineState.Screensavers(), "Work"));
    m_engineState.Screensavers().SetActiveThemeListName("Work");
    OpenPage();
    ASSERT_EQ(Lists()->currentText(), "Work");

    // No (the default button) changes nothing.
    ChooseMenuCommand(ID_DELETE_SCREENSAVER_THEME_LIST);
    // No answer was queued, so the box gives its default. The recorded line is title, icon and
    // text joined by bars.
    ASSERT_EQ(m_env.MessageBoxLines(),
              QStringList({"Delete screensaver theme list|question|Are you sure you want to delete the screensaver "
                           "theme list 'Work'"}));
    EXPECT_TRUE(QDir(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Work")).exists());
    EXPECT_EQ(Lists()->count(), 2);

    // Queued before the command, because the question is asked while the command runs.
    PushMessageBoxAnswer(MsgResult::Yes);
    ChooseMenuCommand(ID_DELETE_SCREENSAVER_THEME_LIST);
    EXPECT_FALSE(QDir(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Work")).exists());
    EXPECT_EQ(m_engineState.Screensavers().GetActiveThemeListName(), "Orvela");
    EXPECT_EQ(GetActiveScreensaverThemeList(), "Orvela");
    // The page takes the deleted list out of the combo by itself, without being opened again.
    ASSERT_EQ(Lists()->count(), 1);
    EXPECT_EQ(Lists()->currentText(), "Orvela");
    EXPECT_FALSE(MenuItemEnabled(ID_DELETE_SCREENSAVER_THEME_LIST));
    EXPECT_FALSE(MenuItemEnabled(ID_RENAME_SCREENSAVER_THEME_LIST));
}

TEST_F(ScreensaversPageTest, AFailedDeletionIsReported)
{
    // A list whose folder cannot be removed: a regular file in its place is
    // no folder to delete.
    ASSERT_TRUE(CreateScreensaverThemeList(m_engineState.Screensavers(), "Work"));
    m_engineState.Screensavers().SetActiveThemeListName("Work");
    OpenPage();
    // Done after the page has opened, so the page still offers the list whose folder is now gone.
    ASSERT_TRUE(QDir(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Work")).removeRecursively());
    m_env.WriteFile(
        QDir(m_env.Root()).relativeFilePath(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Work")),
        "not a folder");
    PushMessageBoxAnswer(MsgResult::Yes);
    ChooseMenuCommand(ID_DELETE_SCREENSAVER_THEME_LIST);
    // The question comes first, the error second.
    ASSERT_EQ(m_env.MessageBoxLines().size(), 2);
    EXPECT_EQ(m_env.MessageBoxLines()[1], "Error|error|The screensaver theme list could not be deleted.");
    // After a failed deletion the list stays active; there is no fall back to the default.
    EXPECT_EQ(m_engineState.Screensavers().GetActiveThemeListName(), "Work");
}

TEST_F(ScreensaversPageTest, AddingAListKeepsTheActiveOneAndAsksAgainForANameInUse)
{
    ASSERT_TRUE(CreateScreensaverThemeList(m_engineState.Screensavers(), "Work"));
    OpenPage();

    QStringList shown;
    // Two waiters look for the same kind of dialog. The first closes the first dialog with OK; the
    // name is refused and the dialog comes up again, which leaves that one for the second waiter.
    AnswerNameDialog("work", true, &shown);
    WhenModal<CThemeListNameDialog>([&shown](CThemeListNameDialog* dialog) {
        shown.append(dialog->Item<QLineEdit>(IDC_LIST_NAME)->text());
        dialog->Item<QAbstractButton>(IDCANCEL)->click();
    });
    ChooseMenuCommand(ID_ADD_SCREENSAVER_THEME_LIST);
    // The name in use (in another case) is refused and offered again.
    EXPECT_EQ(shown, QStringList({"", "work"}));
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList({"Error|error|The screensaver theme list could not be created. Verify that the name is "
                           "unique and compatible with the characters allowed for a directory."}));
    // Neither the refused name nor the cancelled dialog added a list.
    EXPECT_EQ(Lists()->count(), 2);

    AnswerNameDialog("Evening", true);
    ChooseMenuCommand(ID_ADD_SCREENSAVER_THEME_LIST);
    EXPECT_TRUE(QDir(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Evening")).exists());
    ASSERT_EQ(Lists()->count(), 3);
    // The new list sorts before "Orvela", which moves from index 0 to 1; the selection has to move
    // with it.
    EXPECT_EQ(Lists()->itemText(0), "Evening");
    EXPECT_EQ(Lists()->currentText(), "Orvela");
    EXPECT_EQ(m_engineState.Screensavers().GetActiveThemeListName(), "Orvela");
}

TEST_F(ScreensaversPageTest, RenamingTheSelectedListKeepsItActive)
{
    ASSERT_TRUE(CreateScreensaverThemeList(m_engineState.Screensavers(), "Work"));
    ASSERT_TRUE(CreateScreensaverThemeList(m_engineState.Screensavers(), "Night"));
    m_engineState.Screensavers().SetActiveThemeListName("Work");
    OpenPage();

    // Onto an existing list: refused, the name dialog comes again.
    QStringList shown;
    // Both answers share one record, so it shows what each dialog was opened with: first the
    // list's present name, then the name just refused.
    AnswerNameDialog("Night", true, &shown);
    AnswerNameDialog("Office", true, &shown);
    ChooseMenuCommand(ID_RENAME_SCREENSAVER_THEME_LIST);
    EXPECT_EQ(shown, QStringList({"Work", "Night"}));
    ASSERT_EQ(m_env.MessageBoxLines().size(), 1);
    EXPECT_TRUE(m_env.MessageBoxLines()[0].startsWith("Error|error|The screensaver theme list could not be renamed."));
    EXPECT_FALSE(QDir(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Work")).exists());
    EXPECT_TRUE(QDir(GetScreensaverThemeListFolder(m_engineState.Screensavers(), "Office")).exists());
    EXPECT_EQ(m_engineState.Screensavers().GetActiveThemeListName(), "Office");
    // The stored setting follows the rename; otherwise it would name a list that no longer exists.
    EXPECT_EQ(GetActiveScreensaverThemeList(), "Office");
    EXPECT_EQ(Lists()->currentText(), "Office");
}

TEST_F(ScreensaversPageTest, ManageCommandRunsTheFramesDialog)
{
    QList<int> modes;
    QStringList names;
    FrameDialogs dialogs;
    // Stands in for the frame's dialog and only notes what it is given. It refers to local
    // variables, so the hook is taken out again before the test ends.
    dialogs.runManageThemeLists = [&](CMainFrame&, int mode, const QString& active) {
        modes << mode;
        names << active;
        // An empty result: nothing was changed in the dialog.
        return ManageThemeListsResult{};
    };
    SetFrameDialogs(dialogs);
    CMainFrame frame(m_engineState);
    m_engineState.Screensavers().SetActiveThemeListName("Orvela");
    OpenPage(&frame);
    ChooseMenuCommand(ID_PAGE_MANAGE_SCREENSAVER_THEME_LISTS);
    SetFrameDialogs({});
    // Exactly one call, with mode 2 and the name of the active list.
    EXPECT_EQ(modes, QList<int>({2}));
    EXPECT_EQ(names, QStringList({"Orvela"}));
}

TEST_F(ScreensaversPageTest, AddRemoveScreensaversOpensTheSelectionAndRecounts)
{
    CMainFrame frame(m_engineState);
    OpenPage(&frame);
    ASSERT_EQ(CountText(), "There are 2 active screensavers in this screensaver theme list.");
    bool flagWhileOpen = false;
    // Set up before the click, which does not return until the selection dialog has closed.
    WhenModal<CScreensaverSelectionDialog>([&](CScreensaverSelectionDialog* dialog) {
        // Read from inside the dialog, because the frame has dropped the flag again by the time
        // the click returns.
        flagWhileOpen = frame.IsScreensaverInterfaceActive();
        auto* list = dialog->Item<ReportListView>(IDC_SCREENSAVER_LIST);
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // IDCANCEL only closes the dialog. The unchecked row is already saved, so the count still
        // falls from 2 to 1.
        dialog->Item<QAbstractButton>(IDCANCEL)->click();
    });
    Click(IDC_ADD_REMOVE_SCREENSAVERS);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(frame.IsScreensaverInterfaceActive());
    EXPECT_EQ(CountText(), "There are 1 active screensavers in this screensaver theme list.");
}

TEST_F(ScreensaversPageTest, FrenchTexts)
{
    // Has to come before OpenPage, so that the page is built with the French texts.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    OpenPage();
    EXPECT_EQ(Screensavers()->itemText(0), "(Aucun)");
    EXPECT_EQ(CountText(), QString::fromUtf8("Il y a 2 écrans de veille actifs dans cette liste d'écrans de veille."));
    EXPECT_EQ(Control<QAbstractButton>(IDC_SELECT_MANUALLY)->text(),
              QString::fromUtf8("Choisir manuellement l'écran de veille."));
}

} // namespace

namespace {

TEST_F(ScreensaversPageTest, TheMainViewShowsThePageOnItsTab)
{
    SetSystemScreensaverPath(m_a);
    {
        // The view lives in its own block, so it is gone before TearDown puts the real process
        // starter back.
        COrvelaView view(m_engineState);
        view.show();
        view.ShowPage(2);
        // Null if the tab shows a page of another class, which the assertion below catches.
        auto* page = qobject_cast<CPropPageScreensaversDialog*>(view.Page());
        ASSERT_TRUE(page);
        // Here the page is a child of the view, whereas OpenPage shows it as a window of its own.
        EXPECT_FALSE(page->isWindow());
        EXPECT_TRUE(page->isVisible());
        ASSERT_EQ(Calls().size(), 1);
        EXPECT_EQ(Calls()[0].arguments.value(0), "/p");
        // Another tab drops the page and its preview.
        view.ShowPage(0);
        EXPECT_FALSE(qobject_cast<CPropPageScreensaversDialog*>(view.Page()));
        ASSERT_TRUE(WaitEnded(1));
    }
}

} // namespace

// The installation's Windows folder holds Orvela.scr as a link to the
// installation's own screensaver program. Chosen on the page, it is the
// system screensaver by whichever name it is given, and run by the system it
// starts one of the installed screensavers (not itself again).
TEST_F(ScreensaversPageTest, TheOwnScreensaverChosenHereRunsAnInstalledOne)
{
    const QString program = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela.scr");
    // QFile::link does not replace an existing file, so the script from SetUp is removed first.
    ASSERT_TRUE(QFile::remove(m_own));
    ASSERT_TRUE(QFile::link(program, m_own));
    SetSystemScreensaverPath(m_a);
    OpenPage();
    Click(IDC_USE_ORVELA);
    // The link's own path is stored, not the program it leads to.
    EXPECT_EQ(StoredScreensaver(), m_own);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);
    // The program's own path, as "Orvela.scr /install" stores it, is the same one.
    SetSystemScreensaverPath(program);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);
    // Back to the link, so that the run below goes through the path the page stores.
    SetSystemScreensaverPath(m_own);
    m_page.reset();

    // A real process, not the fake starter: the product's program itself has to choose a
    // screensaver and start it.
    QProcess run;
    run.start(StoredScreensaver(), {"/s"});
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitCode(), 0);
    // Written only by the scripts from SetUp, so its existence proves that one of them ran.
    QFile log(m_env.Root() + "/argv.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no screensaver was started";
    const QString started = QString::fromUtf8(log.readAll());
    // The whole log is compared, so exactly one script was started, once and with "/s" as its only
    // argument.
    EXPECT_TRUE(started == m_a + " /s\n" || started == m_b + " /s\n") << started.toStdString();
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

namespace {

// Debian's screensaver collection, which scripts/setup installs.
const QString kCollectionPrograms = QStringLiteral("/usr/libexec/xscreensaver");
// One XML description per program, matched by file name.
const QString kCollectionConfig = QStringLiteral("/usr/share/xscreensaver/config");

// The programs of the collection that have a description, counted from the
// files themselves.
int CollectionSize()
{
    int count = 0;
    for (const QString& file : QDir(kCollectionConfig).entryList({"*.xml"}, QDir::Files)) {
        // "deco.xml" gives the base name "deco" and so the program "deco" in the programs folder.
        const QFileInfo program(kCollectionPrograms + "/" + QFileInfo(file).completeBaseName());
        // The condition counts as 0 or 1, so a description without an executable program adds
        // nothing.
        count += program.isFile() && program.isExecutable();
    }
    return count;
}

// The desktop's own screensavers stand beside the *.scr files under their
// display names, are chosen by their program's path, and have no settings:
// the button says so in the user's language and starts nothing.
TEST_F(ScreensaversPageTest, TheDesktopsCollectionIsListedByNameAndHasNoSettings)
{
    // Both folders are set before the page opens and collects the screensavers.
    m_env.Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", kCollectionPrograms);
    m_env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", kCollectionConfig);
    const QString deco = kCollectionPrograms + "/deco";
    ASSERT_TRUE(QFileInfo(deco).isExecutable()) << "the screensaver collection is missing: run scripts/setup";
    const int collection = CollectionSize();
    // A nearly empty collection would let the checks below pass without testing much.
    ASSERT_GT(collection, 100);

    OpenPage();
    QComboBox* combo = Screensavers();
    // "(None)", the scripts a and b, and the collection.
    ASSERT_EQ(combo->count(), 1 + 2 + collection);
    // The same sum without "(None)", which is no screensaver.
    EXPECT_EQ(CountText(),
              QStringLiteral("There are %1 active screensavers in this screensaver theme list.").arg(2 + collection));
    // "a" and "b" come from the script files, the others are display names. Index 0 is "(None)",
    // so a real entry is found at 1 or later.
    for (const char* name : {"a", "b", "Deco", "Greynetic", "XAnalogTV", "Moiré"})
        EXPECT_GE(combo->findText(QString::fromUtf8(name)), 1) << name;
    // Compares neighbours from items 1 and 2 onwards; "(None)" stays first and takes no part in
    // the order.
    for (int i = 2; i < combo->count(); ++i)
        EXPECT_LE(combo->itemText(i - 1).compare(combo->itemText(i), Qt::CaseInsensitive), 0) << i;

    ChooseText(combo, "Deco");
    EXPECT_EQ(StoredScreensaver(), deco);
    // Taken after the choice, so that only what the button starts is measured.
    const qsizetype started = Calls().size();
    Click(IDC_SCREENSAVER_SETTINGS);
    EXPECT_EQ(Calls().size(), started);
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{"Orvela|information|This screensaver has no settings of its own."});

    // Opened again, the page shows the stored choice.
    m_page.reset();
    // Loaded while no page is open, so the next one is built in French.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    OpenPage();
    EXPECT_EQ(Screensavers()->currentText(), "Deco");
    Click(IDC_SCREENSAVER_SETTINGS);
    // Entry 0 is the English message from before; the record runs on across both pages.
    EXPECT_EQ(m_env.MessageBoxLines().value(1),
              QString::fromUtf8("Orvela|information|Cet écran de veille n'a pas de paramètres propres."));
}

} // namespace
