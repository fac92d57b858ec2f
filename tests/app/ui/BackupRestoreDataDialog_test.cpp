// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Backup and restore of the theme lists driven as the user drives the
// dialog: the folder browser answered like the user answers it, real list
// folders in a private data folder, outcomes read from the message-box log.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

#include <sys/resource.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include "OrvelaResourceIds.h"
#include "app/dialogs/program/BackupRestoreDataDialog.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/frame/MainView.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/Locations.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "tests/app/ui/ToolDialogsDriver.h"
#include "tests/mock/FakeClock.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

const QString kWallpaperLists = QStringLiteral("Wallpaper Theme Lists");
const QString kScreensaverLists = QStringLiteral("Screensaver Theme Lists");

class RefreshCountingView : public IMainView
{
  public:
    void OnRefreshPage() override { ++refreshed; }
    int refreshed = 0;
};

// Every file below a folder with its bytes, links as "-> target".
QMap<QString, QByteArray> Tree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        if (info.isSymLink()) {
            tree[relative] = "-> " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            tree[relative + "/"] = {};
        } else {
            QFile file(path);
            tree[relative] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
    }
    return tree;
}

// Answers the folder browser by choosing a folder, as the user does.
ModalDriver::Action ChooseFolder(const QString& folder, QString* title = nullptr)
{
    return [folder, title](QWidget* window) {
        auto* browser = qobject_cast<QFileDialog*>(window);
        ASSERT_TRUE(browser);
        if (title)
            *title = browser->windowTitle();
        // The user types the folder's path into the name field.
        auto* name = browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(folder);
        QMetaObject::invokeMethod(browser, "accept");
    };
}

class BackupRestoreTest : public ::testing::Test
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
        ClearMessageBoxAnswers();
        m_previousClock = SetCurrentClock(m_clock);
        m_previousMonitors = SetCurrentMonitorSource(m_monitors);
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 32, 24, true, "ONE")});
        m_previousSetter = SetCurrentWallpaperSetter(m_setter);
        m_previousOpener = SetCurrentUrlOpener(m_opener);
        m_previousHelp = SetCurrentHelpViewer(m_help);
        // The help hook the program installs at start.
        ResourceDialog::SetHelpHook([](int context) { ShowHelp(context); });
        m_engineState.RebuildMonitors();
        m_data = GetDataFolder();
        m_target = m_env.Root() + "/Saves";
        ASSERT_TRUE(QDir().mkpath(m_target));
    }

    void TearDown() override
    {
        m_engineState.Wallpapers().Reset();
        ResourceDialog::SetHelpHook({});
        SetCurrentHelpViewer(m_previousHelp);
        SetCurrentUrlOpener(m_previousOpener);
        SetCurrentWallpaperSetter(m_previousSetter);
        SetCurrentMonitorSource(m_previousMonitors);
        SetCurrentClock(m_previousClock);
    }

    void WriteData(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_data + "/" + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Two wallpaper lists made by the engine and a screensaver list.
    void MakeLists()
    {
        for (const QString& name : {QStringLiteral("Orvela"), QStringLiteral("Beach")}) {
            CWallpaperThemeList list;
            list.paths = {CWallpaperPath(WallpaperPathTypeFolder, m_env.Root() + "/pictures/" + name)};
            list.wallpaperCycle = WallpaperCycleAscending;
            ASSERT_TRUE(list.SavePaths(name));
            ASSERT_TRUE(list.SaveParameters(name));
        }
        WriteData(kScreensaverLists + "/Calm/DisabledScreensavers.xml", "<DisabledScreensavers/>");
        WriteProfileString(Setting::Wallpapers::ActiveThemeList, QStringLiteral("Beach"));
        ASSERT_TRUE(m_engineState.Wallpapers().Initialize());
        ASSERT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), QStringLiteral("Beach"));
    }

    std::unique_ptr<CBackupRestoreDataDialog> Open(CMainFrame* frame = nullptr)
    {
        auto dialog = std::make_unique<CBackupRestoreDataDialog>(m_engineState, frame);
        dialog->show();
        return dialog;
    }

    // Clicks "Make backup now"; returns the backup folder the name says.
    QString MakeBackup(CBackupRestoreDataDialog& dialog)
    {
        ClickId(&dialog, IDC_MAKE_BACKUP);
        return m_target + "/" + BackupFolderName(m_clock->Now());
    }

    void Restore(CBackupRestoreDataDialog& dialog, const QString& folder)
    {
        ModalDriver driver;
        driver.Then(ChooseFolder(folder));
        ClickId(&dialog, IDC_RESTORE);
        EXPECT_TRUE(driver.AllUsed());
    }

    QStringList DataFolderEntries() const
    {
        return QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    TestEnv m_env;
    std::shared_ptr<FakeClock> m_clock =
        std::make_shared<FakeClock>(QDateTime(QDate(2015, 11, 10), QTime(9, 30, 5)).toSecsSinceEpoch());
    std::shared_ptr<IClock> m_previousClock;
    std::shared_ptr<FakeMonitorSource> m_monitors = std::make_shared<FakeMonitorSource>();
    std::shared_ptr<IMonitorSource> m_previousMonitors;
    std::shared_ptr<FakeDesktopWallpaperSetter> m_setter = std::make_shared<FakeDesktopWallpaperSetter>();
    std::shared_ptr<IDesktopWallpaperSetter> m_previousSetter;
    std::shared_ptr<FakeUrlOpener> m_opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<IUrlOpener> m_previousOpener;
    std::shared_ptr<FakeHelpViewer> m_help = std::make_shared<FakeHelpViewer>();
    std::shared_ptr<IHelpViewer> m_previousHelp;
    QString m_data;
    QString m_target;
};

TEST_F(BackupRestoreTest, OpensOnTheDesktopFolderAndTheChosenTargetIsKept)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Backup / Restore data"));
    auto* target = dialog->Item<QLineEdit>(IDC_TARGET_FOLDER);
    EXPECT_TRUE(target->isReadOnly());
    EXPECT_EQ(target->text(), Locations::DesktopFolder());
    EXPECT_TRUE(target->text().startsWith(m_env.Home()));
    EXPECT_TRUE(dialog->Item<QLabel>(IDC_WARNING)->text().startsWith("WARNING: Restoring"));

    QString title;
    ModalDriver driver;
    driver.Then(ChooseFolder(m_target, &title));
    ClickId(dialog.get(), IDC_BROWSE);
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(title, QStringLiteral("Choose a folder"));
    EXPECT_EQ(target->text(), m_target);
    EXPECT_EQ(GetBackupTargetFolderLastPath(), m_target);

    // The next opening starts there; the open button shows it.
    auto again = Open();
    EXPECT_EQ(again->Item<QLineEdit>(IDC_TARGET_FOLDER)->text(), m_target);
    ClickId(again.get(), IDC_OPEN_FOLDER);
    EXPECT_EQ(m_opener->Opened(), QList<QUrl>{QUrl::fromLocalFile(m_target)});

    ClickId(again.get(), IDC_HELP_BUTTON);
    QTest::keyClick(again.get(), Qt::Key_F1);
    ASSERT_EQ(m_help->Calls().size(), 2);
    EXPECT_EQ(m_help->Calls()[0].context, IDD_BACKUP_RESTORE);
    EXPECT_EQ(m_help->Calls()[1].context, IDD_BACKUP_RESTORE);
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(BackupRestoreTest, BackupThenRestoreBringsBackTheListsAndActivatesTheDefaultOne)
{
    MakeLists();
    const auto wallpapers = Tree(m_data + "/" + kWallpaperLists);
    const auto screensavers = Tree(m_data + "/" + kScreensaverLists);
    ASSERT_TRUE(wallpapers.contains("Beach/Parameters.xml"));
    WriteProfileString(Setting::BackupData::BackupTargetFolderLastPath, m_target + "/");

    CMainFrame frame(m_engineState);
    RefreshCountingView view;
    frame.SetActiveView(&view);
    auto dialog = Open(&frame);
    const QString backup = MakeBackup(*dialog);
    EXPECT_EQ(QFileInfo(backup).fileName(), QStringLiteral("Orvela - Backup 2015-11-10-093005"));
    EXPECT_EQ(dialog->GetTargetFolder(), m_target) << "trailing slash removed";
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{"Backup|information|The backup folder \"Orvela - Backup 2015-11-10-093005\" has been "
                          "created successfully."});
    EXPECT_EQ(Tree(backup + "/" + kWallpaperLists), wallpapers);
    EXPECT_EQ(Tree(backup + "/" + kScreensaverLists), screensavers);

    // The user changes the lists, then restores.
    ASSERT_TRUE(QDir(m_data + "/" + kWallpaperLists + "/Beach").removeRecursively());
    WriteData(kWallpaperLists + "/Junk/Wallpapers.xml", "junk");
    WriteData(kScreensaverLists + "/Calm/DisabledScreensavers.xml", "changed");
    QFile::remove(m_env.MessageBoxLog());
    Restore(*dialog, backup);

    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{"Backup|information|The data has been restored successfully. "
                                                   "The files have been added to your database."});
    EXPECT_EQ(Tree(m_data + "/" + kWallpaperLists), wallpapers);
    EXPECT_EQ(Tree(m_data + "/" + kScreensaverLists), screensavers);
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), QStringLiteral("Orvela"));
    EXPECT_EQ(GetActiveWallpaperThemeList(), QStringLiteral("Orvela"));
    // The lists and nothing else: no bitmap either, as no picture was composed.
    EXPECT_EQ(DataFolderEntries(), (QStringList{kScreensaverLists, kWallpaperLists}));
    ASSERT_EVENTUALLY(view.refreshed == 1, 5000);
    EXPECT_EQ(GetBackupTargetFolderLastPath(), m_target + "/") << "the restore's choice is not stored";
}

TEST_F(BackupRestoreTest, RestoreAcceptsAnyFolderNameHoldingAListFolder)
{
    MakeLists();
    struct Case
    {
        const char* name;
        bool wallpapers;
        bool screensavers;
        const char* message;
    };
    const Case kCases[] = {
        {"Some other name", false, false,
         "Backup|error|The folder you selected is not recognized by the application as a backup.  The folder name "
         "should begin with \"Orvela - Backup ...\", if you have not changed it."},
        {"Only wallpapers", true, false,
         "Backup|information|The data has been restored successfully. The files have been added to your database."},
        {"Only screensavers", false, true,
         "Backup|information|The data has been restored successfully. The files have been added to your database."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_env.Root() + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.wallpapers)
            m_env.WriteFile(QString(c.name) + "/" + kWallpaperLists + "/Trips/Wallpapers.xml", "trips");
        if (c.screensavers)
            m_env.WriteFile(QString(c.name) + "/" + kScreensaverLists + "/Night/DisabledScreensavers.xml", "night");
        const auto wallpapersBefore = Tree(m_data + "/" + kWallpaperLists);
        const auto screensaversBefore = Tree(m_data + "/" + kScreensaverLists);
        ASSERT_FALSE(screensaversBefore.isEmpty());
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open();
        Restore(*dialog, folder);
        EXPECT_EQ(m_env.MessageBoxLines(), QStringList{QString::fromUtf8(c.message)});
        // A list folder the backup does not hold keeps every file it had
        // (the default list may have had its parameters saved meanwhile).
        const auto wallpapers = Tree(m_data + "/" + kWallpaperLists);
        const auto screensavers = Tree(m_data + "/" + kScreensaverLists);
        if (c.wallpapers) {
            EXPECT_EQ(wallpapers, Tree(folder + "/" + kWallpaperLists));
        }
        for (auto it = wallpapersBefore.begin(); !c.wallpapers && it != wallpapersBefore.end(); ++it) {
            ASSERT_TRUE(wallpapers.contains(it.key())) << it.key().toStdString();
            EXPECT_EQ(wallpapers.value(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(screensavers, c.screensavers ? Tree(folder + "/" + kScreensaverLists) : screensaversBefore);
        if (!c.wallpapers && !c.screensavers)
            continue;
        EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), QStringLiteral("Orvela"));
        EXPECT_EQ(DataFolderEntries(), (QStringList{kScreensaverLists, kWallpaperLists}));
    }
}

// The lists in place after a restore are the backup's, byte for byte: the
// list that was active is not saved back over its restored files, not even
// when the backup's copy lacks its parameters.
TEST_F(BackupRestoreTest, TheRestoredListsAreTheBackupsOwn)
{
    MakeLists();
    CMainFrame frame(m_engineState);
    auto dialog = Open(&frame);
    dialog->SetTargetFolder(m_target);
    const QString backup = MakeBackup(*dialog);
    // The backup's copy of the active list has no parameters file (a list
    // made by an earlier version), and its other list's parameters are laid
    // out by hand.
    ASSERT_TRUE(QFile::remove(backup + "/" + kWallpaperLists + "/Beach/Parameters.xml"));
    const QString orvela = backup + "/" + kWallpaperLists + "/Orvela/Parameters.xml";
    QFile file(orvela);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray handWritten = file.readAll().replace("\r\n", "\n").replace("><", ">\n  <");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(handWritten);
    file.close();

    QFile::remove(m_env.MessageBoxLog());
    Restore(*dialog, backup);
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{"Backup|information|The data has been restored successfully. "
                                                   "The files have been added to your database."});
    EXPECT_EQ(Tree(m_data + "/" + kWallpaperLists), Tree(backup + "/" + kWallpaperLists));
    EXPECT_EQ(Tree(m_data + "/" + kScreensaverLists), Tree(backup + "/" + kScreensaverLists));
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), QStringLiteral("Orvela"));
}

// A backup inside the data folder would become part of the lists it copies
// (a list of its own, copied again by every later backup): it is refused
// before anything is written, also through a link that leads there.
TEST_F(BackupRestoreTest, ABackupIntoTheDataFolderIsRefused)
{
    MakeLists();
    ASSERT_TRUE(QFile::link(m_data + "/" + kWallpaperLists, m_env.Root() + "/lists-link"));
    const QString targets[] = {
        m_data,
        m_data + "/",
        m_data + "/" + kWallpaperLists,
        m_data + "/" + kWallpaperLists + "/Beach",
        m_data + "/" + kScreensaverLists + "/Calm",
        m_data + "/Saves/not yet made",
        m_env.Root() + "/lists-link",
        m_env.Root() + "/lists-link/Orvela/new",
    };
    const auto before = Tree(m_data);
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open();
        dialog->SetTargetFolder(target);
        ClickId(dialog.get(), IDC_MAKE_BACKUP);
        EXPECT_EQ(m_env.MessageBoxLines(),
                  QStringList{"Backup|error|The backup folder \"Orvela - Backup 2015-11-10-093005\" could not be "
                              "created correctly."});
        EXPECT_EQ(Tree(m_data), before);
    }
    // A folder beside the data folder whose name merely starts the same is
    // not inside it.
    const QString beside = m_data + " copies";
    ASSERT_TRUE(QDir().mkpath(beside));
    QFile::remove(m_env.MessageBoxLog());
    auto dialog = Open();
    dialog->SetTargetFolder(beside);
    const QString backup = beside + "/" + BackupFolderName(m_clock->Now());
    ClickId(dialog.get(), IDC_MAKE_BACKUP);
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{"Backup|information|The backup folder \"Orvela - Backup 2015-11-10-093005\" has been "
                          "created successfully."});
    EXPECT_EQ(Tree(backup + "/" + kWallpaperLists), Tree(m_data + "/" + kWallpaperLists));
}

// A backup that cannot be copied whole (a pipe among its files, or its list
// folder a link to somewhere else) changes nothing: the current lists stay
// as they were, the list active before stays active, no half-restored or
// temporary folder is left behind.
TEST_F(BackupRestoreTest, ARestoreThatFailsHalfwayLosesNothing)
{
    MakeLists();
    const auto wallpapers = Tree(m_data + "/" + kWallpaperLists);
    const auto screensavers = Tree(m_data + "/" + kScreensaverLists);
    const QStringList entries = DataFolderEntries();

    struct Case
    {
        const char* name;
        std::function<void(const QString& backup)> spoil;
    };
    const Case kCases[] = {
        {"pipe in the screensaver lists",
         [](const QString& backup) {
             ASSERT_EQ(QProcess::execute("mkfifo", {backup + "/" + kScreensaverLists + "/Calm/pipe"}), 0);
         }},
        {"a list inside is a link",
         [this](const QString& backup) {
             m_env.WriteFile("outside-list/Parameters.xml", "<WallpaperParameters/>");
             ASSERT_TRUE(QDir(backup + "/" + kWallpaperLists + "/Orvela").removeRecursively());
             ASSERT_TRUE(QFile::link(m_env.Root() + "/outside-list", backup + "/" + kWallpaperLists + "/Orvela"));
         }},
        {"a file deep inside is a link",
         [this](const QString& backup) {
             const QString file = backup + "/" + kWallpaperLists + "/Beach/Parameters.xml";
             const QString outside = m_env.WriteFile("outside-file.xml", "<WallpaperParameters/>");
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::link(outside, file));
         }},
        {"wallpaper lists folder is a link",
         [this](const QString& backup) {
             const QString outside = m_env.Root() + "/outside";
             m_env.WriteFile("outside/Secret/Wallpapers.xml", "secret");
             ASSERT_TRUE(QDir(backup + "/" + kWallpaperLists).removeRecursively());
             ASSERT_TRUE(QFile::link(outside, backup + "/" + kWallpaperLists));
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_clock->Advance(60);
        auto dialog = Open();
        dialog->SetTargetFolder(m_target);
        const QString backup = MakeBackup(*dialog);
        // The backup also holds a list the user no longer has.
        m_env.WriteFile(QDir(m_env.Root()).relativeFilePath(backup + "/" + kWallpaperLists) + "/Extra/Wallpapers.xml",
                        "x");
        c.spoil(backup);
        QFile::remove(m_env.MessageBoxLog());
        Restore(*dialog, backup);
        EXPECT_EQ(m_env.MessageBoxLines(), QStringList{"Backup|error|The data could not be restored properly."});
        EXPECT_EQ(Tree(m_data + "/" + kWallpaperLists), wallpapers);
        EXPECT_EQ(Tree(m_data + "/" + kScreensaverLists), screensavers);
        EXPECT_EQ(DataFolderEntries(), entries);
        EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), QStringLiteral("Beach"));
    }
}

// A folder left by an interrupted earlier restore is neither in the way nor
// deleted: it may hold the user's only copy of something.
TEST_F(BackupRestoreTest, ALeftoverFolderOfAnEarlierRestoreIsLeftAlone)
{
    MakeLists();
    auto dialog = Open();
    dialog->SetTargetFolder(m_target);
    const QString backup = MakeBackup(*dialog);
    WriteData(kWallpaperLists + ".TODELETE/Old/Wallpapers.xml", "old");
    WriteData(kWallpaperLists + "/New/Wallpapers.xml", "new");
    QFile::remove(m_env.MessageBoxLog());
    Restore(*dialog, backup);
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{"Backup|information|The data has been restored successfully. "
                                                   "The files have been added to your database."});
    EXPECT_EQ(Tree(m_data + "/" + kWallpaperLists), Tree(backup + "/" + kWallpaperLists));
    EXPECT_EQ(Tree(m_data + "/" + kWallpaperLists + ".TODELETE").value("Old/Wallpapers.xml"), QByteArray("old"));
}

// A link among the lists is never followed; a backup that would hold one is
// one that no restore accepts, so it is reported as failed and left out.
TEST_F(BackupRestoreTest, ListsHoldingALinkAreNotBackedUp)
{
    MakeLists();
    m_env.WriteFile("outside/big.bin", QByteArray(1000, 'x'));
    ASSERT_TRUE(QFile::link(m_env.Root() + "/outside", m_data + "/" + kWallpaperLists + "/Beach/pictures"));
    auto dialog = Open();
    dialog->SetTargetFolder(m_target);
    QFile::remove(m_env.MessageBoxLog());
    const QString backup = MakeBackup(*dialog);
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{"Backup|error|The backup folder \"Orvela - Backup 2015-11-10-093005\" could not be created "
                          "correctly."});
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(Tree(m_target).isEmpty());
    ASSERT_TRUE(QFile::remove(m_data + "/" + kWallpaperLists + "/Beach/pictures"));

    // The data folder's list folder itself a link: not followed, reported.
    const QString lists = m_data + "/" + kScreensaverLists;
    ASSERT_TRUE(QDir().rename(lists, m_env.Root() + "/elsewhere"));
    ASSERT_TRUE(QFile::link(m_env.Root() + "/elsewhere", lists));
    m_clock->Advance(1);
    QFile::remove(m_env.MessageBoxLog());
    const QString second = MakeBackup(*dialog);
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList{"Backup|error|The backup folder \"Orvela - Backup 2015-11-10-093006\" could not be created "
                          "correctly."});
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(Tree(m_target).isEmpty());
}

// Writes that fail partway through a backup, as on a full disk.
class WriteLimit
{
  public:
    virtual ~WriteLimit() = default;
    // The folder to back up into; empty when the limit cannot be set here.
    virtual QString Target() = 0;
    virtual void Lift() {}
};

// Files written by this process may not grow beyond a few kilobytes.
class FileSizeLimit : public WriteLimit
{
  public:
    explicit FileSizeLimit(QString target) : m_target(std::move(target)) {}
    ~FileSizeLimit() override { Restore(); }
    QString Target() override
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = rlim_t{64} * 1024;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return m_set ? m_target : QString();
    }
    void Lift() override { Restore(); }

  private:
    // Not virtual: the destructor calls it too.
    void Restore()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_previous);
        if (m_previousHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_previousHandler);
        m_set = false;
        m_previousHandler = SIG_ERR;
    }

    QString m_target;
    rlimit m_previous{};
    bool m_set = false;
    void (*m_previousHandler)(int) = SIG_ERR;
};

// A small file system of its own (needs the right to mount, as root has).
class FullFileSystem : public WriteLimit
{
  public:
    explicit FullFileSystem(QString mountPoint) : m_mountPoint(std::move(mountPoint)) {}
    ~FullFileSystem() override
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    QString Target() override
    {
        QDir().mkpath(m_mountPoint);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=128k", "tmpfs", m_mountPoint});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        return m_mounted ? m_mountPoint : QString();
    }

  private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// A backup that runs out of room partway is reported and leaves nothing that
// a restore would take for a backup; the user's lists are untouched.
TEST_F(BackupRestoreTest, ABackupCutShortLeavesNothingARestoreAccepts)
{
    MakeLists();
    // A list holding more than the target can take.
    WriteData(kWallpaperLists + "/Beach/Notes.txt", QByteArray(qsizetype{256} * 1024, 'n'));
    const auto before = Tree(m_data);
    struct Case
    {
        const char* name;
        std::shared_ptr<WriteLimit> limit;
    };
    const Case kCases[] = {
        {"file size limit", std::make_shared<FileSizeLimit>(m_target)},
        {"full file system", std::make_shared<FullFileSystem>(m_env.Root() + "/small")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_clock->Advance(60);
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open();
        const QString target = c.limit->Target();
        if (target.isEmpty()) {
            std::cout << "[ SKIPPED CASE ] " << c.name << ": cannot be set up here\n";
            continue;
        }
        dialog->SetTargetFolder(target);
        ClickId(dialog.get(), IDC_MAKE_BACKUP);
        c.limit->Lift();
        const QString name = BackupFolderName(m_clock->Now());
        EXPECT_EQ(m_env.MessageBoxLines(),
                  QStringList{"Backup|error|The backup folder \"" + name + "\" could not be created correctly."});
        // No folder there is one that a restore accepts.
        EXPECT_FALSE(IsBackupFolder(target));
        QDirIterator it(target, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = it.next();
            EXPECT_FALSE(IsBackupFolder(folder)) << folder.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(target + "/" + name));
        EXPECT_EQ(Tree(m_data), before);
    }
}

TEST_F(BackupRestoreTest, ABackupThatCannotBeCreatedIsReported)
{
    MakeLists();
    struct Case
    {
        const char* name;
        QString target;
    };
    m_env.WriteFile("a-file", "not a folder");
    const Case kCases[] = {
        {"target is a file", m_env.Root() + "/a-file"},
        {"no target", QString()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open();
        dialog->SetTargetFolder(c.target);
        ClickId(dialog.get(), IDC_MAKE_BACKUP);
        EXPECT_EQ(m_env.MessageBoxLines(),
                  QStringList{"Backup|error|The backup folder \"Orvela - Backup 2015-11-10-093005\" could not be "
                              "created correctly."});
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/Orvela - Backup 2015-11-10-093005"));
}

TEST_F(BackupRestoreTest, CancellingTheBrowserDoesNothing)
{
    MakeLists();
    const auto before = Tree(m_data);
    auto dialog = Open();
    ModalDriver driver;
    driver.Then([](QWidget* window) { QMetaObject::invokeMethod(window, "reject"); });
    ClickId(dialog.get(), IDC_RESTORE);
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
    EXPECT_EQ(Tree(m_data), before);
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), QStringLiteral("Beach"));
}

TEST_F(BackupRestoreTest, FrameHookRunsTheDialogModally)
{
    FrameDialogs hooks;
    InstallBackupRestoreHook(hooks);
    ASSERT_TRUE(hooks.runBackupRestore);
    CMainFrame frame(m_engineState);
    ModalDriver driver;
    driver.Then([](QWidget* window) { ClickId(window, IDOK); });
    hooks.runBackupRestore(frame);
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(driver.titles, QStringList{"Backup / Restore data"});
}

} // namespace
