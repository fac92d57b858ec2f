// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The main frame driven as the user drives it: its start-up, the commands of
// its menus and tray menu, the schedule's timers and the wallpaper worker
// that composes through the real engine into a private data folder, the
// language switch and the exit. Fakes stand only at the edges: clock, random
// numbers, monitors, desktop wallpaper setter, process starter, URL opener,
// help viewer, the X server's screensaver, message boxes (logged).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/FrameIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/MainView.h"
#include "engine/common/RandomSource.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "lib/ui/PZDirDialog.h"
#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/app/ui/FakeEdges.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/LocalTime.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

// Key in the local machine hive under which SetInstallDir stores InstallDir; the paths the tests
// expect for Pollmate, the French library and the help pages all start from that folder.
const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
// Key of the current user's desktop values. The tests read ScreenSaveActive and Wallpaper from it,
// write SCRNSAVE.EXE into it, and delete it whole to get a user with nothing stored.
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
// Upper bound in milliseconds for one wait. A wait ends as soon as its condition holds, so the
// size matters only on failure, or where a test needs the bound to be shorter than a schedule
// interval.
constexpr int kWaitMs = 15000;

// A view that records what the frame forwards to it.
class RecordingView : public IMainView
{
  public:
    // The calls are only counted. Tests run the event loop once with QTest::qWait(0) before they
    // read the three counters, because the frame's notification may still be queued when the
    // command returns.
    void OnRefreshPage() override { ++refreshed; }
    void OnRelabelTabs() override { ++relabelled; }
    void OnDestroyPage() override { ++destroyed; }
    // Start and end go into one list, so that a comparison with {"started", "finished"} checks
    // their order as well as their number.
    void OnWallpaperUpdateStarted() override { events << "started"; }
    void OnWallpaperUpdateFinished() override { events << "finished"; }
    int GetCurrentTab() const override { return tab; }
    int refreshed = 0;
    int relabelled = 0;
    int destroyed = 0;
    int tab = 0;
    QStringList events;
};

// Fixture that owns one frame, the engine state it works on and the view it reports to. A test
// first writes settings and lists, then calls StartFrame, then drives the frame through commands,
// timers and messages and reads the results from the fakes. Settings that matter at start-up have
// to be stored before StartFrame, because LoadFrame reads them.
class MainFrameTest : public ::testing::Test, protected FakeEdges
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    // Brings resources, install folder, clock and monitors to a known state before a test body
    // runs. The frame is not made here, so that each test can still store its settings and lists
    // first.
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        SetInstallDir(QStringLiteral(ORVELA_INSTALL_TREE));
        // Tests that advance the clock count from 10:00 local time on this day. The time lies on a
        // whole minute, which matters where update times are compared after rounding down to the
        // minute.
        m_clock->Set(LocalTime(2026, 3, 10, 10, 0));
        // Two monitors side by side, 40x30 and 24x30, the second starting at x = 40, give a
        // virtual desktop of 64x30. The small size keeps the composed bitmaps cheap.
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 40, 30, true, "LEFT"),
                                 FakeMonitorSource::Monitor(40, 0, 24, 30, false, "RIGHT")});
        // The engine keeps a monitor table of its own and does not follow the source by itself, so
        // it has to be rebuilt after SetMonitors. Without this the first composition would not use
        // the two monitors above.
        m_engineState.RebuildMonitors();
        // Only the path is set here; MakeImage creates the folder when the first image is written.
        m_images = m_env.Root() + "/images";
    }

    void TearDown() override
    {
        // The frame goes first, because it works on m_engineState and holds a pointer to m_view.
        // Left to the member order, m_view would be destroyed before the frame, since it is
        // declared after it.
        m_frame.reset();
        m_engineState.Wallpapers().Reset();
        // The hooks are shared by the whole process and often capture a test's local variables by
        // reference. Emptying them keeps a later test from calling into variables that are gone.
        SetFrameDialogs({});
        // The language in force outlives the frame, so a test that ended in French would otherwise
        // hand French texts to the next one.
        UseEnglishResources();
    }

    // Points the program at an installation folder. A test that wants another folder than the
    // build's tree calls this again before StartFrame.
    static void SetInstallDir(const QString& folder)
    {
        RegistryStore(RegistryHive::LocalMachine).WriteString(kProductKey, QStringLiteral("InstallDir"), folder);
    }

    // Writes a 6x4 image of one colour and returns its path. The format is PNG whatever the name
    // says. The save is checked with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    QString MakeImage(const QString& name, QRgb color)
    {
        QDir().mkpath(m_images);
        const QString path = m_images + "/" + name;
        QImage image(6, 4, QImage::Format_RGB888);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The default list "Orvela" over a folder of n small images.
    QStringList MakeDefaultList(int n, int cycle)
    {
        // Names are padded to two digits, so name order is number order: the third of them,
        // images[2], is 02.png with the colour (40, 100, 200). The tests with an ascending cycle
        // rely on this order.
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << MakeImage(QString("%1.png").arg(i, 2, 10, QLatin1Char('0')), qRgb(20 * i, 100, 200));
        // The list holds the folder as its single path, not the separate images. Paths and
        // parameters are saved by two calls, and both are needed: a list saved with its parameters
        // alone has no images.
        CWallpaperThemeList list;
        list.paths = {CWallpaperPath(WallpaperPathTypeFolder, m_images)};
        list.wallpaperCycle = cycle;
        EXPECT_TRUE(list.SavePaths(QStringLiteral("Orvela")));
        EXPECT_TRUE(list.SaveParameters(QStringLiteral("Orvela")));
        return paths;
    }

    // The frame as the program starts it; the random numbers come from a
    // fixed sequence that the test can count.
    CMainFrame& StartFrame(bool firstRun = false)
    {
        // Assigning would destroy an earlier frame only after the new one is built. Tests that
        // start several frames therefore reset m_frame, and the wallpaper manager with it, at the
        // end of each round.
        m_frame = std::make_unique<CMainFrame>(m_engineState);
        // The frame takes ownership of the generator below; the raw pointer stays behind only to
        // read DrawCount and is valid as long as the frame keeps this generator.
        auto random = std::make_unique<CSequenceRandomSource>(QList<int>{1, 3, 5, 7});
        m_random = random.get();
        m_frame->SetRandomGenerator(std::move(random));
        // The view is set before LoadFrame so that calls made during start-up are recorded too;
        // the language test counts the relabelling at start-up as the first of its two.
        m_frame->SetActiveView(&m_view);
        EXPECT_TRUE(m_frame->LoadFrame(firstRun));
        return *m_frame;
    }

    // Runs the event loop until the update that is under way has completed; false after kWaitMs.
    // The spy sees only signals sent after this call, so no event loop may run between the trigger
    // and the call. The worker cannot finish earlier, since it needs this thread to hear its
    // start.
    bool WaitForUpdate(CMainFrame& frame)
    {
        QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
        return completed.wait(kWaitMs);
    }

    // Returns the state a command would show in an open menu. The update handler has to run first,
    // because the action otherwise still carries the state of the last refresh.
    CommandUI Update(int id)
    {
        QAction* action = m_frame->Router().Action(id);
        m_frame->Router().UpdateCommand(id);
        CommandUI ui(id);
        ui.Enable(action->isEnabled());
        // The check state is copied only for checkable actions, so for other commands Checked()
        // keeps the value of a fresh CommandUI and says nothing about the menu.
        if (action->isCheckable())
            ui.SetCheck(action->isChecked());
        return ui;
    }

    // Popups are found by position, not by title, so that the same call works in both languages.
    // The tests use 0 for File, 2 for the wallpaper menu and 3 for the screensaver menu.
    QMenu* MenuBarPopup(int index) const { return m_frame->menuBar()->actions().at(index)->menu(); }

    // Opens a submenu as the user does: the frame fills it before it shows.
    static QMenu* OpenSubmenu(QMenu* parent, int position)
    {
        // The position counts separators as well, since QMenu::actions() returns them with the
        // commands.
        QMenu* sub = parent->actions().at(position)->menu();
        // Emitting the signal by hand lets the frame rebuild the entries without a window on
        // screen. A test that changed the lists has to open the submenu again before it reads it.
        emit sub->aboutToShow();
        return sub;
    }

    // The texts are those of QAction::text(), in which an ampersand in a name appears doubled.
    // Callers pass 2 for the theme-list submenus, to skip the two fixed entries ahead of the
    // lists.
    static QStringList Texts(QMenu* menu, int from)
    {
        QStringList texts;
        const QList<QAction*> actions = menu->actions();
        for (int i = from; i < actions.size(); ++i)
            texts << actions[i]->text();
        return texts;
    }

    TestEnv m_env;
    std::unique_ptr<CMainFrame> m_frame;
    // Not owned: it points into the generator that the frame holds and dangles once m_frame is
    // reset.
    CSequenceRandomSource* m_random = nullptr;
    RecordingView m_view;
    QString m_images;
};

// The complete command line expected for the version check. The lists are compared whole, so the
// order counts too. An automatic check adds /autoclose true at the end; the check the user asked
// for leaves it out, so its result stays on screen.
QStringList PollmateArguments(bool automatic)
{
    QStringList arguments{"/lang",           "english",
                          "/name",           "Orvela",
                          "/appversion",     GetAppVersion(),
                          "/appversionbeta", "7",
                          "/releasedate",    GetAppReleaseDate(),
                          "/checkurl",       "orvela/free/",
                          "/homepageurl",    "http://www.kestrune.example/desktop-applications/orvela/"};
    if (automatic)
        arguments << "/autoclose"
                  << "true";
    return arguments;
}

} // namespace

TEST_F(MainFrameTest, StartUpArmsTheTimersAndRunsTheVersionCheckWhenDue)
{
    // One start-up. A setting of -1 is not written, so the case shows the program's default.
    struct Case
    {
        const char* name;
        int schedule;
        int checkNewWallpapers;
        int versionAuto;
        int versionDays;    // -1: not stored
        int daysSinceCheck; // -1: never checked
        // The numbers in these names belong to the timers checked below: 1002 is
        // IDT_UPDATE_INTERVAL, 1003 is IDT_UPDATE_DAILY and 1004 is IDT_CHECK_NEW_WALLPAPERS.
        int expect1002Ms;   // 0: not armed
        bool expect1003;
        bool expect1004;
        bool expectVersionCheck;
        // Cases that leave out the last value get this default, a server name the program is
        // willing to ask; only the last two cases replace it.
        const char* server = "download.kestrune.net"; // nullptr: the shipped placeholder
    };
    const Case cases[] = {
        {"defaults", -1, -1, -1, -1, -1, 60000, false, true, true},
        {"daily schedule, no new-wallpapers check", 2, 0, 1, -1, -1, 0, true, false, true},
        {"no schedule, version check off", 0, 1, 0, -1, -1, 0, false, true, false},
        {"10 days counts as 15: 14 days are not enough", 1, 1, 1, 10, 14, 60000, false, true, false},
        {"10 days counts as 15: 15 days are", 1, 1, 1, 10, 15, 60000, false, true, true},
        {"every 7 days after 7 days", 1, 1, 1, 7, 7, 60000, false, true, true},
        {"every 30 days after 29 days", 1, 1, 1, 30, 29, 60000, false, true, false},
        {"the shipped placeholder server is never asked", -1, -1, -1, -1, -1, 60000, false, true, false, nullptr},
        {"nor any other reserved name", -1, -1, -1, -1, -1, 60000, false, true, false, "dl.kestrune.invalid:80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an environment of its own, so nothing stored by the case before is seen.
        // The install folder has to be written again for the same reason.
        TestEnv env;
        SetInstallDir(QStringLiteral(ORVELA_INSTALL_TREE));
        // With a null name nothing is written, and the program uses the server name it ships with.
        if (c.server)
            SetDownloadServer(QString::fromLatin1(c.server));
        if (c.schedule >= 0)
            WriteProfileInt(Setting::Wallpapers::Schedule, c.schedule);
        if (c.checkNewWallpapers >= 0)
            WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, c.checkNewWallpapers);
        if (c.versionAuto >= 0)
            WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, c.versionAuto);
        if (c.versionDays >= 0)
            WriteProfileInt(Setting::Settings::NewVersionsCheckXDays, c.versionDays);
        // The extra minute puts the last check just past a whole number of days. For 15 days that
        // is 1296060 seconds against a limit of 1296000, so the check is due; for 14 days it is
        // 1209660, so it is not.
        if (c.daysSinceCheck >= 0)
            SetLastNewVersionCheckTime(m_clock->Now() - qint64(c.daysSinceCheck) * 86400 - 60);
        // The process starter is shared by all cases, so only the calls added from here on belong
        // to this one.
        const qsizetype startsBefore = m_starter->Calls().size();

        CMainFrame& frame = StartFrame();
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), c.expect1002Ms);
        EXPECT_EQ(frame.Schedule().IsTimerArmed(IDT_UPDATE_DAILY), c.expect1003);
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_DAILY), c.expect1003 ? 60000 : 0);
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_CHECK_NEW_WALLPAPERS), c.expect1004 ? 60000 : 0);
        EXPECT_FALSE(frame.Schedule().IsTimerArmed(IDT_UPDATE_NOW));
        const QList<FakeProcessStarter::Call> calls = m_starter->Calls().mid(startsBefore);
        if (c.expectVersionCheck) {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].program, QStringLiteral(ORVELA_INSTALL_TREE "/Pollmate"));
            EXPECT_EQ(calls[0].arguments, PollmateArguments(true));
            // Starting the check also stores the current time, from which the next interval of
            // days is counted.
            EXPECT_EQ(GetLastNewVersionCheckTime(), m_clock->Now());
        } else {
            EXPECT_TRUE(calls.isEmpty());
        }
        // The frame and the manager's state have to go while this case's environment still exists,
        // and before StartFrame builds the next frame.
        m_frame.reset();
        m_engineState.Wallpapers().Reset();
    }
}

TEST_F(MainFrameTest, CheckForNewVersionsFromTheMenuKeepsTheResultOpen)
{
    // With a check only one day old none is due at start-up, so the first call the starter records
    // comes from the menu command.
    SetLastNewVersionCheckTime(m_clock->Now() - 86400);
    CMainFrame& frame = StartFrame();
    ASSERT_TRUE(m_starter->Calls().isEmpty());
    m_clock->Advance(3600);
    EXPECT_TRUE(frame.Router().Execute(ID_CHECK_NEW_VERSIONS));
    ASSERT_EQ(m_starter->Calls().size(), 1);
    EXPECT_EQ(m_starter->Calls()[0].program, QStringLiteral(ORVELA_INSTALL_TREE "/Pollmate"));
    EXPECT_EQ(m_starter->Calls()[0].arguments, PollmateArguments(false));
    EXPECT_EQ(GetLastNewVersionCheckTime(), m_clock->Now());

    // A failed start still counts as a check.
    m_starter->SetStartSucceeds(false);
    // The clock moves on so that the stored time has to change once more; without it the
    // comparison below would hold even if a failed start stored nothing.
    m_clock->Advance(3600);
    EXPECT_TRUE(frame.Router().Execute(ID_CHECK_NEW_VERSIONS));
    EXPECT_EQ(GetLastNewVersionCheckTime(), m_clock->Now());
}

TEST_F(MainFrameTest, LanguageSwitchChangesTheMenusAtOnceAndIsStored)
{
    CMainFrame& frame = StartFrame();
    EXPECT_EQ(MenuBarPopup(0)->title(), "&File");
    // The menu bar is written in the dialogs' font.
    ResourceDialog dialog(IDD_ORVELA_VIEW);
    EXPECT_EQ(QFontInfo(frame.menuBar()->font()).family(), QFontInfo(dialog.font()).family());
    EXPECT_EQ(QFontInfo(frame.menuBar()->font()).pixelSize(), QFontInfo(dialog.font()).pixelSize());
    EXPECT_TRUE(Update(ID_LANGUAGE_ENGLISH).Checked());
    EXPECT_FALSE(Update(ID_LANGUAGE_FRENCH).Checked());

    // The switch takes effect before the command returns: menu titles, action texts and the stored
    // setting are read right after it. Only the view's relabelling needs a turn of the event loop.
    EXPECT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    EXPECT_EQ(frame.Language(), kLanguageFrench);
    EXPECT_EQ(MenuBarPopup(0)->title(), "&Fichier");
    EXPECT_EQ(frame.Router().Action(ID_NEXT_WALLPAPER)->text(), QString("Fond d'écran suivant"));
    EXPECT_EQ(GetProfileString(Setting::Language), "french");
    EXPECT_TRUE(Update(ID_LANGUAGE_FRENCH).Checked());
    EXPECT_FALSE(Update(ID_LANGUAGE_ENGLISH).Checked());
    QTest::qWait(0);
    EXPECT_EQ(m_view.relabelled, 2); // start-up in English, then the switch
    // Qt's own dialogs speak French too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Voir dans :");

    // The next tray menu is French too.
    std::unique_ptr<QMenu> tray(frame.TrayIcon().BuildMenu());
    // A tray menu is built new on each request, so it needs no retranslation; the test only has to
    // build one after the switch.
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->actions().at(0)->text(), QString("Afficher la fenêtre principale"));

    // Help follows the stored language.
    EXPECT_TRUE(frame.Router().Execute(ID_HELP));
    ASSERT_EQ(m_help->Calls().size(), 1);
    EXPECT_EQ(m_help->Calls()[0].path, QStringLiteral(ORVELA_INSTALL_TREE "/Help/french/index.html"));

    EXPECT_TRUE(frame.Router().Execute(ID_LANGUAGE_ENGLISH));
    EXPECT_EQ(MenuBarPopup(0)->title(), "&File");
    EXPECT_EQ(frame.Router().Action(ID_NEXT_WALLPAPER)->text(), "Next wallpaper");
    EXPECT_EQ(GetProfileString(Setting::Language), "english");
    // Back in English the lookup returns the source text itself, which shows that the French
    // translation of Qt's own texts was taken out again.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST_F(MainFrameTest, ASwitchOfLanguageReachesQtsDialogsDatesAndKeptTexts)
{
    // Keeps the automatic version check out of a test that is concerned with texts only.
    WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, 0);
    const QString folder = m_env.Root() + "/pick";
    // The subfolder is there so that the dialog has a folder whose type text can be read.
    ASSERT_TRUE(QDir().mkpath(folder + "/Photos"));
    CMainFrame& frame = StartFrame();
    const QString noScreensaverEnglish = "The screensaver cannot be run because there is no screensaver selected. "
                                         "Select a screensaver from the main interface.";
    const QString noScreensaverFrench =
        "L'écran de veille ne peut pas être lancé car aucun écran de veille n'est sélectionné. Sélectionnez un "
        "écran de veille dans l'interface principale.";
    // What the user sees of the folder dialog: its labels and button, and
    // the type shown for a folder.
    struct FolderDialogTexts
    {
        QString lookIn;
        QString fileName;
        QString accept;
        QString folderType;
    };
    // Opens the folder dialog, reads its texts while it is modal and cancels it. DoBrowse blocks,
    // so the reading is queued in the driver beforehand and runs inside the dialog's own event
    // loop; rejecting the dialog is what lets DoBrowse return false.
    auto folderDialog = [&folder]() {
        FolderDialogTexts texts;
        ModalDriver driver;
        driver.Then([&texts, &folder](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_TRUE(dialog);
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_TRUE(model);
            // QFileSystemModel reads folders in the background, so the entry is waited for before
            // its type is asked.
            ASSERT_EVENTUALLY(model->index(folder + "/Photos").isValid(), kWaitMs);
            texts.lookIn = dialog->findChild<QLabel*>("lookInLabel")->text();
            texts.fileName = dialog->findChild<QLabel*>("fileNameLabel")->text();
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            // Without an Open button the text stays empty and the comparison fails, where a null
            // button would crash the test.
            texts.accept =
                buttons->button(QDialogButtonBox::Open) ? buttons->button(QDialogButtonBox::Open)->text() : QString();
            texts.folderType = model->type(model->index(folder + "/Photos"));
            dialog->reject();
        });
        CPZDirDialog browser;
        browser.m_strRootFolder = folder;
        EXPECT_FALSE(browser.DoBrowse(nullptr, "Folder"));
        // Shows that the queued step did run; if it had not, the texts would be empty for a reason
        // that has nothing to do with the language.
        EXPECT_TRUE(driver.AllUsed());
        return texts;
    };
    // Runs the screensaver command with no screensaver selected and returns the message it gives.
    // The message comes from a worker some time after the command, hence the wait for a new log
    // line, and then for the workers, so that the next call starts from rest.
    auto noScreensaverMessage = [&]() {
        const qsizetype before = m_env.MessageBoxLines().size();
        EXPECT_TRUE(frame.Router().Execute(ID_START_SCREENSAVER));
        EXPECT_EVENTUALLY(m_env.MessageBoxLines().size() > before, kWaitMs);
        frame.WaitForAllWorkers();
        // value() gives an empty string when no line was added, so a missing message shows up as a
        // failed comparison and not as an access past the end.
        return m_env.MessageBoxLines().value(before);
    };
    // December is spelled differently in the two languages, so the formatted date tells which
    // locale is the default one.
    const QDate date(2026, 12, 18);

    ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    const FolderDialogTexts french = folderDialog();
    EXPECT_EQ(french.lookIn.toStdString(), "Voir dans :");
    EXPECT_EQ(french.fileName.toStdString(), "Dossier :");
    EXPECT_EQ(french.accept.toStdString(), "&Choisir");
    EXPECT_EQ(french.folderType.toStdString(), "Dossier");
    EXPECT_EQ(QLocale().toString(date, "d MMMM yyyy").toStdString(), "18 décembre 2026");
    EXPECT_EQ(QLocale().language(), QLocale::French);
    EXPECT_EQ(noScreensaverMessage().toStdString(),
              MessageBoxLogLine("Orvela", MsgIcon::Information, noScreensaverFrench).toStdString());
    // The prompts of the menus follow too.
    EXPECT_EQ(frame.Router().Action(ID_NEXT_WALLPAPER)->statusTip().toStdString(), "Mettre le fond d'écran suivant");

    // The way back is tested in the same frame, because a text kept from the French part would
    // show only now.
    ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_ENGLISH));
    const FolderDialogTexts english = folderDialog();
    EXPECT_EQ(english.lookIn.toStdString(), "Look in:");
    EXPECT_EQ(english.fileName.toStdString(), "Directory:");
    EXPECT_EQ(english.folderType.toStdString(), "Folder");
    EXPECT_EQ(QLocale().toString(date, "d MMMM yyyy").toStdString(), "18 December 2026");
    EXPECT_EQ(noScreensaverMessage().toStdString(),
              MessageBoxLogLine("Orvela", MsgIcon::Information, noScreensaverEnglish).toStdString());
    EXPECT_EQ(frame.Router().Action(ID_NEXT_WALLPAPER)->statusTip().toStdString(),
              "Update the desktop wallpaper with the next wallpaper");
}

TEST_F(MainFrameTest, FrenchWithoutItsLibraryChangesNothing)
{
    const QString empty = m_env.Root() + "/install";
    QDir().mkpath(empty);
    // The folder exists but holds no French library. It is set before the frame starts, so French
    // has not been loaded at any point of this test.
    SetInstallDir(empty);
    CMainFrame& frame = StartFrame();
    EXPECT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    EXPECT_EQ(frame.Language(), kLanguageEnglish);
    EXPECT_TRUE(Update(ID_LANGUAGE_ENGLISH).Checked());
    EXPECT_EQ(MenuBarPopup(0)->title(), "&File");
    // The setting still reads English, so a switch that failed does not come back at the next
    // start.
    EXPECT_EQ(GetProfileString(Setting::Language), "english");
}

TEST_F(MainFrameTest, FrenchChosenAgainAfterItsLibraryWentKeepsWhatIsShownAndChecksTheTruth)
{
    // An installation of its own, whose French library the test can take
    // away or spoil.
    const QString install = m_env.Root() + "/install";
    const QString library = install + "/LanguageFrench/Orvela.rcc";
    ASSERT_TRUE(QDir().mkpath(install + "/LanguageFrench"));
    // The test works on a copy, so that removing and overwriting the library leaves the build's
    // own tree untouched.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc"), library));
    SetInstallDir(install);
    CMainFrame& frame = StartFrame();
    ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    ASSERT_EQ(MenuBarPopup(0)->title(), "&Fichier");

    // The library is removed (an update, an uninstall) and French is chosen
    // again: French stays on screen, and French stays checked.
    ASSERT_TRUE(QFile::remove(library));
    // Execute returns true although nothing could be loaded: it reports that the command was
    // handled. A missing file leaves the loaded French in place, unlike a file that is there but
    // cannot be used, which ends in English further down.
    EXPECT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    EXPECT_EQ(MenuBarPopup(0)->title(), "&Fichier");
    EXPECT_TRUE(Update(ID_LANGUAGE_FRENCH).Checked());
    EXPECT_FALSE(Update(ID_LANGUAGE_ENGLISH).Checked());
    EXPECT_EQ(GetProfileString(Setting::Language), "french");

    // A spoilt library put in its place: English is shown, and checked.
    QFile spoilt(library);
    ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly));
    spoilt.write("not a resource file");
    spoilt.close();
    EXPECT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    EXPECT_EQ(MenuBarPopup(0)->title(), "&File");
    EXPECT_TRUE(Update(ID_LANGUAGE_ENGLISH).Checked());
    EXPECT_FALSE(Update(ID_LANGUAGE_FRENCH).Checked());
}

TEST_F(MainFrameTest, AStoredLanguageInCapitalsStartsInFrench)
{
    // The stored value is matched without regard to letter case, and it decides the language of
    // the menus as well as of single texts such as the tray message.
    WriteProfileString(Setting::Language, "FRENCH");
    CMainFrame& frame = StartFrame();
    EXPECT_EQ(frame.Language(), kLanguageFrench);
    EXPECT_EQ(MenuBarPopup(0)->title(), "&Fichier");
    EXPECT_EQ(LoadResString(IDS_TRAY_STARTED), QString("Orvela a démarré"));
}

TEST_F(MainFrameTest, NextWallpaperComposesOnTheWorkerWithTheFramesRandomNumbers)
{
    const QStringList images = MakeDefaultList(4, WallpaperCycleRandom);
    CMainFrame& frame = StartFrame();
    // The setter may have been called during start-up, so the test counts from here.
    const qsizetype setsAtStart = m_setter->Calls().size();
    QSignalSpy started(&frame, &CMainFrame::wallpaperUpdateStarted);
    QSignalSpy finished(&frame, &CMainFrame::wallpaperUpdateFinished);
    // The clock is moved away from the start time, so that the time stored by this update cannot
    // be mistaken for an earlier one.
    m_clock->Advance(120);

    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    // The command does not compose anything itself. It arms a timer of 100 ms and stops the
    // interval timer, so that a scheduled change cannot fall in between; the worker starts when
    // the short timer fires.
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_NOW), 100);
    EXPECT_FALSE(frame.Schedule().IsTimerArmed(IDT_UPDATE_INTERVAL));
    ASSERT_TRUE(WaitForUpdate(frame));

    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(m_view.events, (QStringList{"started", "finished"}));
    ASSERT_EQ(m_setter->Calls().size(), setsAtStart + 1);
    EXPECT_EQ(m_setter->Calls().last(), GetDesktopWallpaperBmpPath());
    EXPECT_TRUE(QFileInfo(GetDesktopWallpaperBmpPath()).isFile());
    // The image was chosen with a number of the frame's generator.
    EXPECT_GT(m_random->DrawCount(), 0);
    // Letter case is ignored, so the test does not depend on how the manager spells the path.
    EXPECT_TRUE(images.contains(m_engineState.Wallpapers().GetCurrentWallpaperPath(), Qt::CaseInsensitive));
    EXPECT_EQ(GetWallpaperLastUpdateTime(), m_clock->Now() / 60 * 60);
    // The schedule runs again from the end of this update.
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 60000);
    // A list loaded afresh from the data folder shows that the last image was stored and not just
    // kept in memory.
    CWallpaperThemeList saved;
    ASSERT_TRUE(saved.LoadParameters("Orvela"));
    EXPECT_EQ(saved.lastWallpaperImagePath.toLower(), m_engineState.Wallpapers().GetCurrentWallpaperPath().toLower());
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(MainFrameTest, TheScheduleTimerChangesTheWallpaperAfterTheInterval)
{
    MakeDefaultList(3, WallpaperCycleAscending);
    // One second is short enough for the real timer to fire within the test. It is stored before
    // StartFrame, which arms the timer with it.
    WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, 1);
    CMainFrame& frame = StartFrame();
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 1000);
    const qsizetype setsAtStart = m_setter->Calls().size();
    // No command is given: the update comes from the timer alone. It is armed again at the end of
    // each update, which the second wait below depends on.
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(m_setter->Calls().size(), setsAtStart + 1);
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 1000);
    const QString first = m_engineState.Wallpapers().GetCurrentWallpaperPath();
    ASSERT_TRUE(WaitForUpdate(frame));
    // With three images in ascending order two updates in a row cannot show the same one.
    EXPECT_NE(m_engineState.Wallpapers().GetCurrentWallpaperPath(), first);
}

TEST_F(MainFrameTest, NoUpdateWhileAWallpaperDialogIsOpenUnlessAnImageIsPending)
{
    const QStringList images = MakeDefaultList(3, WallpaperCycleAscending);
    CMainFrame& frame = StartFrame();
    QSignalSpy started(&frame, &CMainFrame::wallpaperUpdateStarted);
    // Stands for an open wallpaper dialog; from here until it is cleared the schedule and the
    // user's commands are held back.
    frame.SetWallpaperInterfaceActive(true);

    // The schedule fires: nothing starts, the schedule is armed again.
    frame.Schedule().OnTimer(IDT_UPDATE_INTERVAL);
    EXPECT_FALSE(frame.IsWallpaperUpdateRunning());
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 60000);

    // Next and Previous are refused with a message.
    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    // Execute returned true although the request was refused, so the refusal shows in the timer
    // that was not armed and in the message, not in the return value.
    EXPECT_FALSE(frame.Schedule().IsTimerArmed(IDT_UPDATE_NOW));
    const QString refusal = MessageBoxLogLine(
        "Orvela", MsgIcon::Information,
        "The wallpaper interface is active and the desktop wallpaper cannot be updated. Please close the "
        "interface and try again.");
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{refusal});

    // With a pending image Next goes through, Previous still does not.
    m_engineState.Wallpapers().SetPendingWallpaperPath(images[2]);
    EXPECT_FALSE(frame.Router().Execute(ID_PREVIOUS_WALLPAPER)) << "no history yet";
    // With an empty history Previous is disabled and not run at all. That is why it returned false
    // and added no second message.
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1);
    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    EXPECT_TRUE(frame.Schedule().IsTimerArmed(IDT_UPDATE_NOW));
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(started.size(), 1);
    // In ascending order a first update would not begin with the third image, so 02.png shows that
    // the pending path was used in place of the cycle.
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath().toLower(), images[2].toLower());
}

TEST_F(MainFrameTest, PreviousIsRefusedWithAPendingImageWhileADialogIsOpen)
{
    const QStringList images = MakeDefaultList(3, WallpaperCycleAscending);
    CMainFrame& frame = StartFrame();
    // Two updates give a history to go back in.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
        ASSERT_TRUE(WaitForUpdate(frame));
    }
    // Previous has to be available here. If it were disabled, Execute would return false and the
    // refusal because of the open dialog would not be tested.
    ASSERT_TRUE(Update(ID_PREVIOUS_WALLPAPER).Enabled());
    frame.SetWallpaperInterfaceActive(true);
    m_engineState.Wallpapers().SetPendingWallpaperPath(images[0]);
    EXPECT_TRUE(frame.Router().Execute(ID_PREVIOUS_WALLPAPER));
    EXPECT_FALSE(frame.Schedule().IsTimerArmed(IDT_UPDATE_NOW));
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1);
    // A refused Previous must not leave the direction turned back, or the next scheduled change
    // would go the wrong way.
    EXPECT_TRUE(frame.Schedule().IsNextDirection());
}

TEST_F(MainFrameTest, PreviousOvertakenByAMonitorChangeLeavesTheScheduleGoingForward)
{
    // Three images are needed: after two updates just one is left that has not been shown, so the
    // last checks can tell forward from back.
    const QStringList images = MakeDefaultList(3, WallpaperCycleAscending);
    CMainFrame& frame = StartFrame();
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
        ASSERT_TRUE(WaitForUpdate(frame));
        shown << m_engineState.Wallpapers().GetCurrentWallpaperPath().toLower();
    }
    // Previous, and before its update runs the monitors change: the update
    // that runs re-applies the current wallpaper for the new monitors.
    EXPECT_TRUE(frame.Router().Execute(ID_PREVIOUS_WALLPAPER));
    // The new monitor set differs from the one at start-up, which makes the frame replace the
    // pending step back with a re-application of the current image.
    m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 80, 50, true, "MAIN")});
    frame.OnSettingChange(false);
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath().toLower(), shown[1]);

    // The next scheduled change goes forward, not back.
    frame.Schedule().OnTimer(IDT_UPDATE_INTERVAL);
    ASSERT_TRUE(WaitForUpdate(frame));
    // Had the direction stayed backward, the first image shown would return here; had the
    // re-application flag stayed set, the second would remain. Only the third image satisfies both
    // checks.
    EXPECT_NE(m_engineState.Wallpapers().GetCurrentWallpaperPath().toLower(), shown[0]);
    EXPECT_NE(m_engineState.Wallpapers().GetCurrentWallpaperPath().toLower(), shown[1]);
    EXPECT_TRUE(frame.Schedule().IsNextDirection());
}

TEST_F(MainFrameTest, UpdateHandlersFollowTheWorkerTheHistoryAndTheFlags)
{
    MakeDefaultList(3, WallpaperCycleAscending);
    CMainFrame& frame = StartFrame();
    EXPECT_TRUE(Update(ID_NEXT_WALLPAPER).Enabled());
    EXPECT_FALSE(Update(ID_PREVIOUS_WALLPAPER).Enabled()) << "empty history";

    // While a worker runs (it waits for this thread to hear its start),
    // Next and Previous are disabled.
    frame.Schedule().OnTimer(IDT_UPDATE_NOW);
    // The result does not depend on timing: no event loop runs between the start and these checks,
    // so the worker cannot have ended.
    EXPECT_FALSE(Update(ID_NEXT_WALLPAPER).Enabled());
    EXPECT_FALSE(Update(ID_PREVIOUS_WALLPAPER).Enabled());
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_TRUE(Update(ID_NEXT_WALLPAPER).Enabled());
    frame.Schedule().OnTimer(IDT_UPDATE_NOW);
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_TRUE(Update(ID_PREVIOUS_WALLPAPER).Enabled());
    // Collage takes Previous away although there is a history by now; the style is set back so
    // that the checks that follow start from the normal one.
    SetWallpaperUpdateStyle(WallpaperUpdateStyleCollage);
    EXPECT_FALSE(Update(ID_PREVIOUS_WALLPAPER).Enabled()) << "collage";
    SetWallpaperUpdateStyle(WallpaperUpdateStyleCycle);

    EXPECT_TRUE(Update(ID_MANAGE_WALLPAPER_THEME_LISTS).Enabled());
    frame.SetWallpaperInterfaceActive(true);
    EXPECT_FALSE(Update(ID_MANAGE_WALLPAPER_THEME_LISTS).Enabled());
    EXPECT_FALSE(Update(ID_WALLPAPER_THEME_LIST_FIRST).Enabled());
    frame.SetWallpaperInterfaceActive(false);
    frame.SetScreensaverInterfaceActive(true);
    EXPECT_FALSE(Update(ID_MANAGE_SCREENSAVER_THEME_LISTS).Enabled());
    EXPECT_FALSE(Update(ID_SCREENSAVER_THEME_LIST_FIRST).Enabled());
    EXPECT_TRUE(Update(ID_WALLPAPER_THEME_LIST_FIRST).Enabled());
    frame.SetScreensaverInterfaceActive(false);

    // Enable and Disable screensaver write the desktop value and check it.
    EXPECT_TRUE(frame.Router().Execute(ID_DISABLE_SCREENSAVER));
    // The command writes the text "0" or "1" to the user's desktop key, and the check marks that
    // follow show the same state.
    EXPECT_EQ(RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "ScreenSaveActive"), QString("0"));
    EXPECT_TRUE(Update(ID_DISABLE_SCREENSAVER).Checked());
    EXPECT_FALSE(Update(ID_ENABLE_SCREENSAVER).Checked());
    EXPECT_TRUE(frame.Router().Execute(ID_ENABLE_SCREENSAVER));
    EXPECT_EQ(RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "ScreenSaveActive"), QString("1"));
    EXPECT_TRUE(Update(ID_ENABLE_SCREENSAVER).Checked());
    EXPECT_FALSE(Update(ID_DISABLE_SCREENSAVER).Checked());
}

// A new user's Screensaver menu shows the session as it is, and keeps
// showing it after the first wallpaper change stored other desktop values.
TEST_F(MainFrameTest, ANewUsersScreensaverMenuShowsTheSessionAndDoesNotFlip)
{
    MakeDefaultList(2, WallpaperCycleAscending);
    // Pairs of the X server's screensaver timeout in seconds and the state the menu has to show; a
    // timeout of 0 means that the server's screensaver is off.
    const std::pair<int, bool> sessions[] = {{600, true}, {0, false}};
    for (const auto& [timeout, enabled] : sessions) {
        SCOPED_TRACE(timeout);
        // Deleting the key makes each round a new user's, also after the round before has stored
        // desktop values.
        RegistryStore(RegistryHive::CurrentUser).DeleteKey(kDesktopKey);
        m_screensaver->SetServerTimeoutSeconds(timeout);
        CMainFrame& frame = StartFrame();
        EXPECT_EQ(Update(ID_ENABLE_SCREENSAVER).Checked(), enabled);
        EXPECT_EQ(Update(ID_DISABLE_SCREENSAVER).Checked(), !enabled);
        EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
        ASSERT_TRUE(WaitForUpdate(frame));
        // Makes sure the update has really created the desktop key. Only then do the checks after
        // it show that the menu keeps its answer once the key exists.
        ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "Wallpaper").has_value());
        EXPECT_EQ(Update(ID_ENABLE_SCREENSAVER).Checked(), enabled) << "after the first wallpaper change";
        EXPECT_EQ(Update(ID_DISABLE_SCREENSAVER).Checked(), !enabled) << "after the first wallpaper change";
        m_frame.reset();
        m_engineState.Wallpapers().Reset();
    }
}

// After the first-run wizard the first wallpaper is on the desktop at once
// when the user let the program manage it, not one interval later; a user
// who chose "never" keeps the desktop as it is.
TEST_F(MainFrameTest, TheFirstWallpaperFollowsTheFirstRunWizardAtOnce)
{
    MakeDefaultList(2, WallpaperCycleAscending);
    struct Case
    {
        const char* name;
        // The hook below writes this value, so it reaches the settings during LoadFrame and not
        // before it.
        int schedule; // as the wizard's schedule dialog stored it
        bool shown;
    };
    const Case cases[] = {
        {"every minute", WallpaperScheduleInterval, true},
        {"every day", WallpaperScheduleDaily, true},
        {"never", WallpaperScheduleNever, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no desktop values stored; otherwise the wallpaper set by an
        // earlier case would make the desktop count as managed in the "never" case.
        RegistryStore(RegistryHive::CurrentUser).DeleteKey(kDesktopKey);
        const int setsBefore = int(m_setter->Calls().size());
        int wizards = 0;
        FrameDialogs dialogs;
        // Stands in for the wizard: it stores the user's schedule and returns. The frame has to
        // read the schedule after this call to behave as chosen.
        dialogs.runFirstRunWizard = [&](CMainFrame&) {
            ++wizards;
            WriteProfileInt(Setting::Wallpapers::Schedule, c.schedule);
        };
        SetFrameDialogs(dialogs);
        CMainFrame& frame = StartFrame(true);
        EXPECT_EQ(wizards, 1);
        if (c.shown) {
            // The interval is 60000 ms by default while the wait gives up after 15000 ms, so an
            // update that came only with the first interval would fail here.
            EXPECT_TRUE(WaitForUpdate(frame)) << "no wallpaper after the wizard";
            ASSERT_EQ(m_setter->Calls().size(), setsBefore + 1);
            EXPECT_EQ(m_setter->Calls().last(), GetDesktopWallpaperBmpPath());
            EXPECT_TRUE(IsDesktopWallpaperManaged());
        } else {
            EXPECT_FALSE(frame.Schedule().IsTimerArmed(IDT_UPDATE_INTERVAL) ||
                         frame.Schedule().IsTimerArmed(IDT_UPDATE_NOW) ||
                         frame.Schedule().IsTimerArmed(IDT_UPDATE_DAILY));
            // Anything that start-up left in the queue gets its turn before the setter's calls are
            // counted.
            QCoreApplication::processEvents();
            EXPECT_EQ(m_setter->Calls().size(), setsBefore);
            EXPECT_FALSE(IsDesktopWallpaperManaged());
        }
        m_frame.reset();
        m_engineState.Wallpapers().Reset();
    }
}

TEST_F(MainFrameTest, ThemeListSubmenusListTheListsAndSwitchThem)
{
    MakeDefaultList(2, WallpaperCycleAscending);
    // The lists are created out of order and in mixed letter case, so the submenu can show that it
    // sorts by name without regard to case.
    for (const char* name : {"beta", "Alpha"})
        ASSERT_TRUE(CreateWallpaperThemeList(name));
    CScreensaverManager& screensavers = m_engineState.Screensavers();
    // The screensaver manager needs the data folder before a list can be created in it; the frame
    // has not been started yet.
    screensavers.SetDataFolder(GetDataFolder());
    ASSERT_TRUE(CreateScreensaverThemeList(screensavers, "Night"));
    CMainFrame& frame = StartFrame();

    QMenu* wallpaperMenu = OpenSubmenu(MenuBarPopup(2), 3);
    QMenu* screensaverMenu = OpenSubmenu(MenuBarPopup(3), 4);
    EXPECT_EQ(Texts(wallpaperMenu, 2), (QStringList{"Alpha", "beta", "Orvela"}));
    EXPECT_EQ(Texts(screensaverMenu, 2), (QStringList{"Night", "Orvela"}));
    // Opening again does not add the lists twice.
    OpenSubmenu(MenuBarPopup(2), 3);
    EXPECT_EQ(Texts(wallpaperMenu, 2), (QStringList{"Alpha", "beta", "Orvela"}));
    QAction* orvela = wallpaperMenu->actions().at(4);
    EXPECT_TRUE(orvela->isChecked());
    EXPECT_FALSE(wallpaperMenu->actions().at(2)->isChecked());
    EXPECT_EQ(orvela->statusTip(), "Set the wallpaper theme 'Orvela'");
    // List commands are numbered from the first ID in menu order: "Orvela" is third after "Alpha"
    // and "beta", hence + 2, while its position in the submenu is 4 because of the two fixed
    // entries.
    EXPECT_EQ(frame.ActiveWallpaperListMenuId(), ID_WALLPAPER_THEME_LIST_FIRST + 2);

    // Choosing "beta" makes it active, stores it and re-composes.
    const qsizetype sets = m_setter->Calls().size();
    wallpaperMenu->actions().at(3)->trigger();
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "beta");
    EXPECT_EQ(GetActiveWallpaperThemeList(), "beta");
    // The wallpaper has been set by the time trigger() returns: switching the list composes at
    // once, without the update timer or a wait for the worker.
    EXPECT_EQ(m_setter->Calls().size(), sets + 1);
    // The refresh of the view is queued and arrives with this turn of the event loop.
    QTest::qWait(0);
    EXPECT_GE(m_view.refreshed, 1);
    OpenSubmenu(MenuBarPopup(2), 3);
    EXPECT_TRUE(wallpaperMenu->actions().at(3)->isChecked());
    EXPECT_FALSE(wallpaperMenu->actions().at(4)->isChecked());

    // The tray menu has both submenus at positions 9 and 10.
    std::unique_ptr<QMenu> tray(frame.TrayIcon().BuildMenu());
    ASSERT_TRUE(tray);
    EXPECT_EQ(Texts(OpenSubmenu(tray.get(), 9), 2), (QStringList{"Alpha", "beta", "Orvela"}));
    QMenu* traySavers = OpenSubmenu(tray.get(), 10);
    EXPECT_EQ(Texts(traySavers, 2), (QStringList{"Night", "Orvela"}));
    traySavers->actions().at(2)->trigger();
    EXPECT_EQ(screensavers.GetActiveThemeListName(), "Night");
    EXPECT_EQ(GetActiveScreensaverThemeList(), "Night");
}

TEST_F(MainFrameTest, ThemeListSubmenusCheckTheActiveListOnlyAfterARenameInLetterCase)
{
    MakeDefaultList(2, WallpaperCycleAscending);
    for (const char* name : {"beta", "Alpha"})
        ASSERT_TRUE(CreateWallpaperThemeList(name));
    CMainFrame& frame = StartFrame();
    QMenu* menu = OpenSubmenu(MenuBarPopup(2), 3);
    // Position 3 is "beta": two fixed entries, then "Alpha". After the rename to "Beta" the sort
    // order is the same, so the same position is checked again below.
    menu->actions().at(3)->trigger();
    ASSERT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "beta");

    // The management dialog renames the active list "beta" to "Beta".
    FrameDialogs dialogs = GetFrameDialogs();
    // The hook does the rename itself and returns the new name, as the dialog would. The frame
    // then has to take over a name that differs from the active one in letter case only.
    dialogs.runManageThemeLists = [](CMainFrame&, int, const QString& active) {
        EXPECT_TRUE(RenameWallpaperThemeList(active, "Beta"));
        return ManageThemeListsResult{true, "Beta"};
    };
    SetFrameDialogs(dialogs);
    ASSERT_TRUE(frame.Router().Execute(ID_MANAGE_WALLPAPER_THEME_LISTS));
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Beta");
    EXPECT_EQ(GetActiveWallpaperThemeList(), "Beta");
    OpenSubmenu(MenuBarPopup(2), 3);
    ASSERT_EQ(Texts(menu, 2), (QStringList{"Alpha", "Beta", "Orvela"}));
    EXPECT_TRUE(menu->actions().at(3)->isChecked());

    // The active list's folder is renamed behind the program's back: no
    // item is checked, not the one now in its place.
    ASSERT_TRUE(QDir().rename(GetWallpaperThemeListsFolder() + "/Beta", GetWallpaperThemeListsFolder() + "/Zulu"));
    OpenSubmenu(MenuBarPopup(2), 3);
    // "Zulu" sorts last, so "Orvela" now stands at the position "Beta" had. A check mark kept by
    // position and not by name would move onto it.
    ASSERT_EQ(Texts(menu, 2), (QStringList{"Alpha", "Orvela", "Zulu"}));
    for (int i = 2; i < menu->actions().size(); ++i)
        EXPECT_FALSE(menu->actions().at(i)->isChecked()) << menu->actions().at(i)->text().toStdString();
}

TEST_F(MainFrameTest, ThemeListNamesWithAmpersandsShowAsTypedInBothMenus)
{
    // An ampersand in a name marks no mnemonic: the menu shows the name as
    // typed (QAction::text holds it with each '&' doubled, and iconText is
    // what the menu draws).
    MakeDefaultList(1, WallpaperCycleAscending);
    // The names cover a lone ampersand, two in a row and a single one between letters. Each list
    // is created for wallpapers and for screensavers, so that all four submenus can be compared
    // with the same texts.
    const QStringList names{"&", "A&&B", "R&B"};
    CScreensaverManager& screensavers = m_engineState.Screensavers();
    screensavers.SetDataFolder(GetDataFolder());
    for (const QString& name : names) {
        ASSERT_TRUE(CreateWallpaperThemeList(name)) << name.toStdString();
        ASSERT_TRUE(CreateScreensaverThemeList(screensavers, name)) << name.toStdString();
    }
    CMainFrame& frame = StartFrame();
    std::unique_ptr<QMenu> tray(frame.TrayIcon().BuildMenu());
    ASSERT_TRUE(tray);

    struct Menu
    {
        const char* where;
        std::function<QMenu*()> open;
    };
    const Menu menus[] = {
        {"menu bar, wallpaper", [&] { return OpenSubmenu(MenuBarPopup(2), 3); }},
        {"menu bar, screensaver", [&] { return OpenSubmenu(MenuBarPopup(3), 4); }},
        {"tray, wallpaper", [&] { return OpenSubmenu(tray.get(), 9); }},
        {"tray, screensaver", [&] { return OpenSubmenu(tray.get(), 10); }},
    };
    for (const Menu& menu : menus) {
        SCOPED_TRACE(menu.where);
        QMenu* submenu = menu.open();
        QStringList shown;
        QStringList texts;
        QAction* rnb = nullptr;
        // The two fixed entries are skipped, so only lists are compared.
        for (QAction* action : submenu->actions().mid(2)) {
            shown << action->iconText();
            texts << action->text();
            if (action->iconText() == "R&B")
                rnb = action;
        }
        // Both copies are sorted because this test is about spelling and not about the order in
        // the menu.
        shown.sort();
        texts.sort();
        EXPECT_EQ(shown.join('|'), "&|A&&B|Orvela|R&B");
        // Each ampersand is doubled by itself: the two in "A&&B" become four, the one in "R&B"
        // becomes two.
        EXPECT_EQ(texts.join('|'), "&&|A&&&&B|Orvela|R&&B");
        // The status-bar prompt names the list as typed too.
        ASSERT_TRUE(rnb);
        EXPECT_EQ(rnb->statusTip().toStdString(), QString(menu.where).endsWith("wallpaper")
                                                      ? "Set the wallpaper theme 'R&B'"
                                                      : "Set the screensaver theme 'R&B'");
    }

    // Choosing "R&B" makes that list active, under its own name.
    for (QAction* action : OpenSubmenu(MenuBarPopup(2), 3)->actions())
        if (action->iconText() == "R&B")
            action->trigger();
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName().toStdString(), "R&B");
}

TEST_F(MainFrameTest, TheWallpaperSubmenuShowsAtMostFiveHundredLists)
{
    MakeDefaultList(1, WallpaperCycleAscending);
    for (int i = 0; i < 501; ++i)
        ASSERT_TRUE(
            QDir().mkpath(GetWallpaperThemeListsFolder() + QString("/List %1").arg(i, 3, 10, QLatin1Char('0'))));
    // There are 502 lists now, 501 made here and the default one. In name order "List 000" to
    // "List 499" fill the 500 places, so "List 500" and "Orvela" are left out.
    StartFrame();
    QMenu* menu = OpenSubmenu(MenuBarPopup(2), 3);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2 + 500);
    // The 500th list gets the last command ID of the range; one more entry would run past it into
    // IDs that do not belong to the lists.
    EXPECT_EQ(CommandRouter::CommandId(actions.last()), ID_WALLPAPER_THEME_LIST_LAST);
    EXPECT_EQ(actions.last()->text(), "List 499");
}

TEST_F(MainFrameTest, ExitWaitsForTheRunningUpdateWhileServingItsRandomNumbers)
{
    const QStringList images = MakeDefaultList(5, WallpaperCycleRandom);
    CMainFrame& frame = StartFrame();
    QSignalSpy finished(&frame, &CMainFrame::wallpaperUpdateFinished);
    QSignalSpy exited(&frame, &CMainFrame::exitFinished);
    const qsizetype sets = m_setter->Calls().size();
    const int drawsBefore = m_random->DrawCount();

    // The worker needs this thread for its first message and its random
    // numbers; nothing is served until the exit sequence waits.
    frame.Schedule().OnTimer(IDT_UPDATE_INTERVAL);
    // The exit is asked for while the worker still waits for its first answer from this thread.
    // The exit sequence therefore has to serve the worker's requests while it waits, or neither
    // side could go on.
    frame.OnAppExit();
    frame.close();

    // The exit was already complete when close() returned; no event loop has run in the test
    // itself since the worker was started.
    EXPECT_EQ(exited.size(), 1);
    EXPECT_FALSE(frame.IsWallpaperUpdateRunning());
    EXPECT_GT(m_random->DrawCount(), drawsBefore);
    EXPECT_EQ(m_setter->Calls().size(), sets + 1) << "the new wallpaper is set";
    EXPECT_EQ(finished.size(), 0) << "no end message once the exit began";
    for (int id : {IDT_UPDATE_NOW, IDT_UPDATE_INTERVAL, IDT_UPDATE_DAILY, IDT_CHECK_NEW_WALLPAPERS})
        EXPECT_FALSE(frame.Schedule().IsTimerArmed(id));
    EXPECT_TRUE(frame.TrayIcon().IsRemoved());
    // The active list's parameters were saved and the manager emptied.
    EXPECT_TRUE(m_engineState.Wallpapers().GetActiveThemeListName().isEmpty());
    // The image chosen by the last update has to be on disk, because the manager has been emptied
    // and can no longer tell.
    CWallpaperThemeList saved;
    ASSERT_TRUE(saved.LoadParameters("Orvela"));
    EXPECT_TRUE(images.contains(saved.lastWallpaperImagePath, Qt::CaseInsensitive));
}

TEST_F(MainFrameTest, ExitChosenAsAnUpdateEndsLeavesNoErrorAndNoTimerBehind)
{
    const QStringList images = MakeDefaultList(5, WallpaperCycleRandom);
    WriteProfileInt(Setting::Wallpapers::Schedule, 1);
    CMainFrame& frame = StartFrame();
    // With the timers stopped, the single update started below is the only one that can run before
    // the exit.
    frame.KillScheduleTimers();
    QSignalSpy exited(&frame, &CMainFrame::exitFinished);
    QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
    // The user picks Exit in the tray menu just as the update's end message
    // arrives: the worker has already decided to post its completion.
    QObject::connect(&frame, &CMainFrame::wallpaperUpdateFinished, &frame, [&frame] { frame.OnAppExit(); });

    frame.Schedule().OnTimer(IDT_UPDATE_INTERVAL);
    ASSERT_TRUE(exited.wait(kWaitMs));
    // Whatever was still queued for the frame runs now.
    QTest::qWait(300);

    // The completion that the worker was about to post must not be handled after the exit: it
    // would arm the schedule again, or report an error about a list that is no longer loaded.
    EXPECT_EQ(completed.size(), 0);
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty()) << m_env.MessageBoxLines().join('\n').toStdString();
    for (int id : {IDT_UPDATE_NOW, IDT_UPDATE_INTERVAL, IDT_UPDATE_DAILY, IDT_CHECK_NEW_WALLPAPERS})
        EXPECT_FALSE(frame.Schedule().IsTimerArmed(id)) << id;
    CWallpaperThemeList saved;
    ASSERT_TRUE(saved.LoadParameters("Orvela"));
    EXPECT_TRUE(images.contains(saved.lastWallpaperImagePath, Qt::CaseInsensitive));
}

TEST_F(MainFrameTest, ClosingHidesTheWindowAndShowMainWindowBringsItBack)
{
    CMainFrame& frame = StartFrame();
    frame.show();
    QSignalSpy exited(&frame, &CMainFrame::exitFinished);
    // Unless an exit has begun, closing only hides the window; the schedule goes on, which the two
    // armed timers show.
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(exited.size(), 0);
    EXPECT_TRUE(frame.Schedule().IsTimerArmed(IDT_UPDATE_INTERVAL));
    EXPECT_TRUE(frame.Schedule().IsTimerArmed(IDT_CHECK_NEW_WALLPAPERS));
    QTest::qWait(0);
    EXPECT_EQ(m_view.destroyed, 1);

    // The count is taken after the queued calls of the close have run, so the one refresh expected
    // below belongs to showing the window again.
    const int refreshed = m_view.refreshed;
    EXPECT_TRUE(frame.Router().Execute(ID_SHOW_MAIN_WINDOW));
    EXPECT_TRUE(frame.isVisible());
    QTest::qWait(0);
    EXPECT_EQ(m_view.refreshed, refreshed + 1);

    // The window is hidden once more to test the second way back, a message to the frame instead
    // of the menu command.
    frame.close();
    frame.OnShowMainWindowMessage();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_GE(frame.minimumWidth(), 750);
    EXPECT_GE(frame.minimumHeight(), 500);
}

TEST_F(MainFrameTest, AMonitorChangeRebuildsTheTableAndRecomposesTheCurrentImage)
{
    MakeDefaultList(3, WallpaperCycleAscending);
    CMainFrame& frame = StartFrame();
    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    ASSERT_TRUE(WaitForUpdate(frame));
    const QString current = m_engineState.Wallpapers().GetCurrentWallpaperPath();
    const qsizetype sets = m_setter->Calls().size();

    // The virtual desktop shrinks from 64x30 to 50x30, a size the composed bitmap can be
    // recognised by.
    m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 50, 30, true, "LEFT")});
    frame.OnSettingChange();
    EXPECT_EQ(m_engineState.Monitors().GetVirtualSize(), QSize(50, 30));
    // The table is rebuilt within the call, but the wallpaper follows later: the interval timer is
    // armed with 100 ms in place of 60000 to bring that update forward.
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 100);
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(m_setter->Calls().size(), sets + 1);
    // An ordinary update would have moved on to the next image; this one composes the same image
    // again, and the request for it is cleared once it is done.
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), current);
    EXPECT_FALSE(frame.Schedule().IsReapplyRequested());
    EXPECT_EQ(QImage(GetDesktopWallpaperBmpPath()).size(), QSize(50, 30));

    // Nothing happens when that setting is off.
    WriteProfileInt(Setting::Wallpapers::UpdateResolutionChanged, 0);
    m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 30, 20, true, "LEFT")});
    frame.OnSettingChange();
    // The source now reports 30x20, yet the table keeps the old size and the timer keeps its
    // normal interval, because the whole reaction depends on the setting.
    EXPECT_EQ(m_engineState.Monitors().GetVirtualSize(), QSize(50, 30));
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), 60000);
}

TEST_F(MainFrameTest, TheDailyUpdateComesOnceAtOrAfterItsTime)
{
    struct Case
    {
        const char* name;
        int nowHour;
        int nowMinute;
        // In seconds: -2 hours is 22:00 of the day before, 7 hours is 07:00 today.
        qint64 lastUpdate; // relative to today 00:00
        bool interfaceActive;
        bool expectUpdate;
    };
    const qint64 hour = 3600;
    const Case cases[] = {
        {"started at 09:00, last change yesterday", 9, 0, -2 * hour, false, true},
        {"exactly at 06:00", 6, 0, -2 * hour, false, true},
        {"before the time", 5, 59, -2 * hour, false, false},
        {"a change at 07:00 counts for the day", 9, 0, 7 * hour, false, false},
        {"a wallpaper dialog is open", 9, 0, -2 * hour, true, false},
    };
    MakeDefaultList(2, WallpaperCycleAscending);
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleDaily);
    // The time of day is stored in minutes after midnight; 360 is 06:00.
    WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, 360);
    CMainFrame& frame = StartFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 midnight = LocalTime(2026, 3, 10, 0, 0);
        // Half a minute is added, so the cases fall at 05:59:30, 06:00:30 and 09:00:30. The first
        // is still before the time and the second is the first minute in which the change is due.
        m_clock->Set(LocalTime(2026, 3, 10, c.nowHour, c.nowMinute) + 30);
        SetWallpaperLastUpdateTime(midnight + c.lastUpdate);
        frame.SetWallpaperInterfaceActive(c.interfaceActive);
        frame.Schedule().OnTimer(IDT_UPDATE_DAILY);
        EXPECT_EQ(frame.IsWallpaperUpdateRunning(), c.expectUpdate);
        if (c.expectUpdate) {
            // The daily timer is stopped while the update runs, so it cannot start a second one.
            EXPECT_FALSE(frame.Schedule().IsTimerArmed(IDT_UPDATE_DAILY));
            ASSERT_TRUE(WaitForUpdate(frame));
            // The stored time is rounded down to the minute: 09:00:30 is kept as 09:00:00.
            EXPECT_EQ(GetWallpaperLastUpdateTime(), m_clock->Now() / 60 * 60);
        }
        // The timer is armed again whether or not an update was due; otherwise a single early tick
        // would end the daily schedule.
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_DAILY), 60000);
    }
}

TEST_F(MainFrameTest, TheNewWallpapersCheckRunsOnceADayAndOnCommand)
{
    // Atomic, because the hook can be called from a worker thread while the test reads the counts
    // on this one.
    std::atomic<int> checks{0};
    std::atomic<int> forcedChecks{0};
    FrameDialogs dialogs;
    dialogs.newWallpapersCheck = [&](CMainFrame&, bool forced) {
        ++checks;
        if (forced)
            ++forcedChecks;
    };
    SetFrameDialogs(dialogs);
    // Minutes after midnight again: the daily check is due from 06:00.
    WriteProfileInt(Setting::NewWallpapersDialog::DailyCheckTime, 360);
    // Set before the timer is tried, since the daily check runs only with a server name that is
    // not a reserved one.
    SetDownloadServer(QStringLiteral("download.kestrune.net"));
    CMainFrame& frame = StartFrame();
    // The check is over once the frame's workers have ended, so the counts are read only after
    // this.
    auto waitIdle = [&] { frame.WaitForAllWorkers(); };

    // The last check was 23 hours ago, but the time of day has not come yet. The timer only arms
    // itself again for the next minute.
    m_clock->Set(LocalTime(2026, 3, 10, 5, 0));
    SetNewWallpapersLastCheckTime(LocalTime(2026, 3, 9, 6, 0));
    frame.Schedule().OnTimer(IDT_CHECK_NEW_WALLPAPERS);
    waitIdle();
    EXPECT_EQ(checks, 0) << "before 06:00";
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_CHECK_NEW_WALLPAPERS), 60000);

    m_clock->Set(LocalTime(2026, 3, 10, 6, 1));
    frame.Schedule().OnTimer(IDT_CHECK_NEW_WALLPAPERS);
    waitIdle();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(GetNewWallpapersLastCheckTime(), m_clock->Now());

    m_clock->Set(LocalTime(2026, 3, 10, 18, 0));
    frame.Schedule().OnTimer(IDT_CHECK_NEW_WALLPAPERS);
    waitIdle();
    EXPECT_EQ(checks, 1) << "once a day";

    // The user's own check ignores the daily limit and passes forced = true, by which the hook
    // tells the two kinds apart.
    EXPECT_TRUE(frame.Router().Execute(ID_NEW_WALLPAPERS));
    waitIdle();
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(forcedChecks, 1);

    // With the shipped placeholder server the daily check asks nobody and
    // is not counted as done; the user's own check still runs.
    SetDownloadServer(QStringLiteral("download.kestrune.example"));
    m_clock->Set(LocalTime(2026, 3, 11, 7, 0));
    frame.Schedule().OnTimer(IDT_CHECK_NEW_WALLPAPERS);
    waitIdle();
    EXPECT_EQ(checks, 2);
    // Still the time of the daily check at 06:01. Neither the forced check at 18:00 nor the
    // skipped one of today has moved it, so the daily check remains due until a usable server is
    // set.
    EXPECT_EQ(GetNewWallpapersLastCheckTime(), LocalTime(2026, 3, 10, 6, 1));
    EXPECT_EQ(frame.Schedule().TimerInterval(IDT_CHECK_NEW_WALLPAPERS), 60000);
    EXPECT_TRUE(frame.Router().Execute(ID_NEW_WALLPAPERS));
    waitIdle();
    EXPECT_EQ(checks, 3);
}

TEST_F(MainFrameTest, AnEmptyListIsReportedOnlyWhenTheUserAskedForTheChange)
{
    // Only the parameters are saved and no paths, so the list exists but has no images.
    CWallpaperThemeList empty;
    ASSERT_TRUE(empty.SaveParameters("Orvela"));
    CMainFrame& frame = StartFrame();
    // The timer stands for a change nobody asked for: the update runs to its end and the lack of
    // images is passed over without a message.
    frame.Schedule().OnTimer(IDT_UPDATE_INTERVAL);
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());

    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{MessageBoxLogLine(
                  "Orvela", MsgIcon::Error,
                  "The desktop wallpaper could not be updated because there are no images in the list.")});
}

TEST_F(MainFrameTest, TheEmptyListMessageKeepsNoWorkerWaitingSoAMonitorChangeMeanwhileGoesThrough)
{
    CWallpaperThemeList empty;
    ASSERT_TRUE(empty.SaveParameters("Orvela"));
    CMainFrame& frame = StartFrame();
    // A real message box this time: the user leaves it open for a while.
    const QByteArray log = qgetenv("ORVELA_MSGBOX_LOG");
    // While this variable is set, message boxes are written to a log and return at once. Without
    // it a real modal box opens, which the poll timer below has to close.
    qunsetenv("ORVELA_MSGBOX_LOG");
    bool boxSeen = false;
    bool workerFreeWhileOpen = false;
    // The test is blocked inside the box's own event loop while the box is open. Timers still fire
    // there, so the poll is the test's way of acting in the meantime.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &frame, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The wait further down runs the event loop and lets this timer fire again, so boxSeen
        // also keeps the handler from entering itself a second time.
        if (!box || boxSeen)
            return;
        boxSeen = true;
        // While the box is open the monitors change; the frame waits for
        // the update worker before it rebuilds its monitor table, which can
        // end only when the worker is not held by the open box.
        workerFreeWhileOpen = QTest::qWaitFor([&] { return !frame.IsWallpaperUpdateRunning(); }, 3000);
        // OnSettingChange waits for the worker. Calling it while the box still held the worker
        // would hang the test; skipping it lets the test end with a plain failure.
        if (workerFreeWhileOpen) {
            m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 50, 30, true, "LEFT")});
            frame.OnSettingChange();
        }
        box->close();
    });
    poll.start(20);

    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    // The result is kept and checked later, because leaving the test here would skip the line that
    // sets the log variable again.
    const bool updated = WaitForUpdate(frame);
    // The update can complete while the box is still open, so the box is waited for separately
    // before the poll stops; nothing else would close it.
    WaitUntil([&] { return boxSeen && !QApplication::activeModalWidget(); }, kWaitMs);
    poll.stop();
    qputenv("ORVELA_MSGBOX_LOG", log);

    EXPECT_TRUE(updated);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(workerFreeWhileOpen) << "the worker waits for the user's answer";
    if (workerFreeWhileOpen) {
        EXPECT_EQ(m_engineState.Monitors().GetVirtualSize(), QSize(50, 30));
    }
}

TEST_F(MainFrameTest, NoChangeWhileAScreensaverRuns)
{
    MakeDefaultList(2, WallpaperCycleAscending);
    CMainFrame& frame = StartFrame();
    const qsizetype sets = m_setter->Calls().size();
    const qint64 before = GetWallpaperLastUpdateTime();
    m_screensaver->SetServerScreensaverOn(true);
    // Ten minutes pass, so that an update which wrongly stored its time would be noticed in the
    // comparison with the time taken before.
    m_clock->Advance(600);
    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(m_setter->Calls().size(), sets);
    EXPECT_EQ(GetWallpaperLastUpdateTime(), before);
    // The worker does run and reports its start and end; it only leaves the wallpaper and the
    // stored update time as they are. That is why WaitForUpdate succeeds.
    EXPECT_EQ(m_view.events, (QStringList{"started", "finished"}));

    // The setting that allows it.
    WriteProfileInt(Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning, 0);
    EXPECT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    ASSERT_TRUE(WaitForUpdate(frame));
    EXPECT_EQ(m_setter->Calls().size(), sets + 1);
}

TEST_F(MainFrameTest, HelpAndWebLinksOpenTheirPages)
{
    CMainFrame& frame = StartFrame();
    struct Case
    {
        int command;
        const char* url;
    };
    constexpr Case cases[] = {
        {ID_MAKER_HOME_PAGE, "http://www.kestrune.example/"},
        {ID_PRODUCT_HOME_PAGE, "http://www.kestrune.example/desktop-applications/orvela/"},
        {ID_FACEBOOK_PAGE, "http://www.kestrune.example/redirect/?ref=Orvela&action=Facebook&lang=en"},
        {ID_TWITTER_PAGE, "http://www.kestrune.example/redirect/?ref=Orvela&action=Twitter&lang=en"},
        {ID_WALLPAPER_SITE_PAGE, "http://www.fernvale.example/redirect/?ref=Orvela&action=HomePage&lang=en"},
        {ID_CONTACT, "http://www.kestrune.example/help/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(frame.Router().Execute(c.command));
        // Stops the test before last() is called on an empty list.
        ASSERT_FALSE(m_opener->Opened().isEmpty());
        EXPECT_EQ(m_opener->Opened().last(), QUrl(c.url));
    }
    // The maker's addresses follow the WebServer setting; other sites stay.
    SetWebServer("web.test.example:8080");
    // The same commands after the setting changed, in the frame that is already running: the
    // address is put together at each command. The wallpaper site is not the maker's and keeps its
    // address.
    constexpr Case moved[] = {
        {ID_MAKER_HOME_PAGE, "http://web.test.example:8080/"},
        {ID_PRODUCT_HOME_PAGE, "http://web.test.example:8080/desktop-applications/orvela/"},
        {ID_FACEBOOK_PAGE, "http://web.test.example:8080/redirect/?ref=Orvela&action=Facebook&lang=en"},
        {ID_TWITTER_PAGE, "http://web.test.example:8080/redirect/?ref=Orvela&action=Twitter&lang=en"},
        {ID_WALLPAPER_SITE_PAGE, "http://www.fernvale.example/redirect/?ref=Orvela&action=HomePage&lang=en"},
        {ID_CONTACT, "http://web.test.example:8080/help/"},
    };
    for (const Case& c : moved) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(frame.Router().Execute(c.command));
        ASSERT_FALSE(m_opener->Opened().isEmpty());
        EXPECT_EQ(m_opener->Opened().last(), QUrl(c.url));
    }
    for (int id : {ID_HELP_CONTENTS, ID_HELP, ID_CONTEXT_HELP, ID_HELP_FINDER, ID_DEFAULT_HELP})
        EXPECT_TRUE(frame.Router().Execute(id));
    // The five help commands are different IDs for one action: each opens the start page, with
    // context 0.
    ASSERT_EQ(m_help->Calls().size(), 5);
    for (const FakeHelpViewer::Call& call : m_help->Calls()) {
        EXPECT_EQ(call.path, QStringLiteral(ORVELA_INSTALL_TREE "/Help/english/index.html"));
        EXPECT_EQ(call.context, 0);
    }
}

TEST_F(MainFrameTest, DialogCommandsReachTheirHooksWithTheInterfaceFlags)
{
    MakeDefaultList(2, WallpaperCycleAscending);
    ASSERT_TRUE(CreateWallpaperThemeList("Other"));
    bool flagDuringBackup = false;
    int settings = 0;
    int about = 0;
    int wizard = 0;
    FrameDialogs dialogs;
    dialogs.runSettings = [&](CMainFrame&) { ++settings; };
    dialogs.runAbout = [&](CMainFrame&) { ++about; };
    dialogs.runFirstRunWizard = [&](CMainFrame&) { ++wizard; };
    // The flag is read inside the hook, because it is set only for the time the dialog is open and
    // is cleared when the command returns.
    dialogs.runBackupRestore = [&](CMainFrame& f) { flagDuringBackup = f.IsWallpaperInterfaceActive(); };
    // The management dialog gives the active list another name.
    dialogs.runManageThemeLists = [&](CMainFrame& f, int mode, const QString& active) {
        // Mode 1 is the management of wallpaper lists and the other mode that of screensaver
        // lists. In each case the flag of the matching interface has to be set while the dialog
        // runs.
        EXPECT_TRUE(mode == 1 ? f.IsWallpaperInterfaceActive() : f.IsScreensaverInterfaceActive());
        EXPECT_EQ(active, "Orvela"); // both the wallpaper and the screensaver list
        if (mode == 1)
            return ManageThemeListsResult{true, "Other"};
        return ManageThemeListsResult{true, "orvela"};
    };
    SetFrameDialogs(dialogs);
    // Started as a first run, so the wizard's hook is called once during LoadFrame, before any
    // command.
    CMainFrame& frame = StartFrame(true);
    EXPECT_EQ(wizard, 1);

    EXPECT_TRUE(frame.Router().Execute(ID_SETTINGS));
    EXPECT_TRUE(frame.Router().Execute(ID_APP_ABOUT));
    EXPECT_TRUE(frame.Router().Execute(ID_BACKUP_RESTORE));
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(about, 1);
    EXPECT_TRUE(flagDuringBackup);
    EXPECT_FALSE(frame.IsWallpaperInterfaceActive());

    const qsizetype sets = m_setter->Calls().size();
    EXPECT_TRUE(frame.Router().Execute(ID_MANAGE_WALLPAPER_THEME_LISTS));
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Other");
    // Taking over the other list composes its wallpaper before the command returns, just as
    // choosing it in the submenu does.
    EXPECT_EQ(m_setter->Calls().size(), sets + 1);
    EXPECT_FALSE(frame.IsWallpaperInterfaceActive());

    // Another letter case of the same name (a rename in letter case only):
    // the same list, under its new spelling.
    EXPECT_TRUE(frame.Router().Execute(ID_MANAGE_SCREENSAVER_THEME_LISTS));
    EXPECT_EQ(m_engineState.Screensavers().GetActiveThemeListName(), "orvela");
    EXPECT_EQ(GetActiveScreensaverThemeList(), "orvela");
    EXPECT_FALSE(frame.IsScreensaverInterfaceActive());
}

TEST_F(MainFrameTest, StartScreensaverRunsTheSystemScreensaverOnItsWorker)
{
    // The version check uses the same process starter. Switched off, it leaves the starter's calls
    // to the screensaver alone.
    WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, 0);
    CMainFrame& frame = StartFrame();
    // The command lets the menu close first, then starts the worker: wait
    // until the worker has acted, then until it has ended.
    auto waitForScreensaverWorker = [&](const std::function<bool()>& acted) {
        // Waiting for the workers alone would not do: right after the command there may be no
        // worker yet, and the wait would end before anything has happened.
        ASSERT_EVENTUALLY(acted(), kWaitMs);
        frame.WaitForAllWorkers();
    };

    // None selected: the user is told, in the program's language.
    EXPECT_TRUE(frame.Router().Execute(ID_START_SCREENSAVER));
    waitForScreensaverWorker([&] { return !m_env.MessageBoxLines().isEmpty(); });
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{MessageBoxLogLine("Orvela", MsgIcon::Information,
                                            "The screensaver cannot be run because there is no screensaver "
                                            "selected. Select a screensaver from the main interface.")});
    EXPECT_TRUE(m_starter->Calls().isEmpty());

    // A system screensaver is started with /s and waited for.
    const QString saver = m_env.WriteFile("windows/Stars.scr", "#!/bin/sh\n");
    // The selected screensaver is the program named in this desktop value. It is written while the
    // frame runs and is found by the next start, so the value is read at each start.
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", saver));
    EXPECT_TRUE(frame.Router().Execute(ID_START_SCREENSAVER));
    waitForScreensaverWorker([&] { return !m_starter->Calls().isEmpty(); });
    ASSERT_EQ(m_starter->Calls().size(), 1);
    EXPECT_EQ(m_starter->Calls()[0].program, saver);
    EXPECT_EQ(m_starter->Calls()[0].commandLine, "\"" + saver + "\" /s");
    // The worker waits for the screensaver process to end; until then the starter counts as
    // running and a start as under way, the two states checked next.
    EXPECT_EQ(m_starter->Waited().size(), 1);
    EXPECT_FALSE(frame.IsScreensaverStarterRunning());
    EXPECT_FALSE(m_engineState.Screensavers().IsStartUnderWay());

    // The request of another program starts it only while the screensaver
    // is switched on.
    EXPECT_TRUE(frame.Router().Execute(ID_DISABLE_SCREENSAVER));
    frame.OnShowScreensaverMessage();
    frame.WaitForAllWorkers();
    // The count is unchanged: with the screensaver switched off, the message is dropped without
    // starting the program.
    EXPECT_EQ(m_starter->Calls().size(), 1);
    EXPECT_TRUE(frame.Router().Execute(ID_ENABLE_SCREENSAVER));
    frame.OnShowScreensaverMessage();
    frame.WaitForAllWorkers();
    EXPECT_EQ(m_starter->Calls().size(), 2);
}

TEST_F(MainFrameTest, NoScreensaverStartsOnceTheProgramHasExited)
{
    WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, 0);
    // A screensaver is selected, so the command would start it if the exit did not come first.
    const QString saver = m_env.WriteFile("windows/Stars.scr", "#!/bin/sh\n");
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", saver));
    CMainFrame& frame = StartFrame();
    EXPECT_TRUE(frame.Router().Execute(ID_START_SCREENSAVER));
    frame.OnAppExit();
    // The spy can be made after OnAppExit, because the exit finishes in a later turn of the event
    // loop.
    QSignalSpy exited(&frame, &CMainFrame::exitFinished);
    ASSERT_TRUE(exited.wait(kWaitMs));
    // Gives a start that was put off until the menu had closed the time to come due. It has to
    // find that the program has ended.
    QTest::qWait(700);
    EXPECT_FALSE(frame.IsScreensaverStarterRunning());
    EXPECT_TRUE(m_starter->Calls().isEmpty());
}

TEST_F(MainFrameTest, TheIntervalTimerTakesAnyStoredInterval)
{
    struct Case
    {
        // Example: 3000000 seconds would be 3000000000 ms, more than the 2147483647 a timer can
        // hold, so the longest whole number of seconds is used, 2147483, or 2147483000 ms. Zero
        // and negative values become one second.
        int seconds;
        int expectedMs;
    };
    // A timer counts at most 2^31-1 ms: a longer interval waits that long
    // instead of overflowing into an immediate change; none shorter than 1 s.
    constexpr Case cases[] = {{60, 60000}, {1, 1000}, {86400, 86400000}, {3000000, 2147483000}, {0, 1000}, {-5, 1000}};
    WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, 0);
    CMainFrame& frame = StartFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.seconds);
        // The setting is read when the timer is armed, so the running timer is stopped and the
        // schedule started anew for each value.
        frame.KillScheduleTimers();
        frame.StartScheduleTimer();
        EXPECT_EQ(frame.Schedule().TimerInterval(IDT_UPDATE_INTERVAL), c.expectedMs);
    }
}
