// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The theme-list management dialog and the name dialog, driven as the user
// drives them, in both modes, over real list folders in a private data folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/dialogs/themelists/ManageThemeListsDialog.h"
#include "app/dialogs/themelists/ThemeListNameDialog.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "tests/app/ui/ToolDialogsDriver.h"
#include "tests/support/TestEnv.h"

namespace {

// One way the dialog can run, with everything that differs between the two: the mode handed to its
// constructor, the folder below the data folder that holds the lists, and the exact texts the
// tests compare.
struct ModeCase
{
    int mode;
    const char* listsFolder;
    const char* title;
    const char* notCreated;
    const char* notRenamed;
    const char* notDeleted;
    const char* confirmCaption;
    const char* confirmText; // with %1 for the name
};

// The rows fill ModeCase by position, so the order of the texts must match the order of its
// fields.
const ModeCase kModes[] = {
    {CManageThemeListsDialog::kModeWallpaper, "Wallpaper Theme Lists", "Manage wallpaper theme lists",
     "The wallpaper theme list could not be created. Verify that the name is unique and compatible with the "
     "characters allowed for a directory.",
     "The wallpaper theme list could not be renamed. Verify that the name is unique and compatible with the "
     "characters allowed for a directory.",
     "The wallpaper theme list could not be deleted.", "Delete wallpaper theme list",
     "Are you sure you want to delete the wallpaper theme list '%1'"},
    {CManageThemeListsDialog::kModeScreensaver, "Screensaver Theme Lists", "Manage screensaver theme lists",
     "The screensaver theme list could not be created. Verify that the name is unique and compatible with the "
     "characters allowed for a directory.",
     "The screensaver theme list could not be renamed. Verify that the name is unique and compatible with the "
     "characters allowed for a directory.",
     "The screensaver theme list could not be deleted.", "Delete screensaver theme list",
     "Are you sure you want to delete the screensaver theme list '%1'"},
};

// The name dialog answered with a typed name and OK.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.title;
}

// Builds a step for ModalDriver. The field is read before anything is typed, so shown receives the
// text the dialog opened with. It is written only when the step runs, so the string it points to
// must live until then.
ModalDriver::Action Name(const QString& name, QString* shown = nullptr)
{
    return [name, shown](QWidget* window) {
        if (shown)
            *shown = window->findChild<QLineEdit*>(QString::number(IDC_LIST_NAME))->text();
        TypeInto(window, IDC_LIST_NAME, name);
        ClickId(window, IDOK);
    };
}
// Ends a name dialog without accepting a name. After a refused name this is what stops the command
// from asking again, and shown then tells which text was offered the second time.
ModalDriver::Action Cancel(QString* shown = nullptr)
{
    return [shown](QWidget* window) {
        if (shown)
            *shown = window->findChild<QLineEdit*>(QString::number(IDC_LIST_NAME))->text();
        ClickId(window, IDCANCEL);
    };
}

// Runs each test once for each entry of kModes. Tests create list folders on disk first, then open
// the dialog and compare three views of the result: the rows, the folders and the message box log.
class ManageThemeListsTest : public ::testing::TestWithParam<ModeCase>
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
        // Prepared answers are not held by the fixture, so one left over from another test would
        // answer the wrong question here.
        ClearMessageBoxAnswers();
        m_engineState.Screensavers().SetDataFolder(GetDataFolder());
        // Only the path is put together here. The folder itself comes into being when MakeLists
        // creates the first list in it.
        m_lists = GetDataFolder() + "/" + GetParam().listsFolder;
    }
    void TearDown() override { ClearMessageBoxAnswers(); }

    // The assertion inside ends only this helper, not the calling test. Names that already exist
    // do no harm, since mkpath succeeds for them too.
    void MakeLists(const QStringList& names)
    {
        for (const QString& name : names)
            ASSERT_TRUE(QDir().mkpath(m_lists + "/" + name));
    }

    // Reads the disk, not the dialog, sorted without regard to case. The default list appears here
    // only if it has a folder, which is why this result can be shorter than Rows.
    QStringList Folders() const
    {
        return QDir(m_lists).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    }

    // The dialog as the frame opens it, shown and initialised.
    std::unique_ptr<CManageThemeListsDialog> Open(const QString& active)
    {
        auto dialog = std::make_unique<CManageThemeListsDialog>(m_engineState.Screensavers(), GetParam().mode, active);
        dialog->show();
        return dialog;
    }

    // The names as displayed, top to bottom. List folders come first in sorted order; a default
    // list without a folder of its own follows as the last row, so the row numbers in the tests
    // depend on whether that folder exists.
    static QStringList Rows(CManageThemeListsDialog& dialog)
    {
        QStringList rows;
        auto* list = dialog.Item<ReportListView>(IDC_LISTS);
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows << list->GetItemText(i, 0);
        return rows;
    }

    static ReportListView* List(CManageThemeListsDialog& dialog) { return dialog.Item<ReportListView>(IDC_LISTS); }

    static bool Enabled(CManageThemeListsDialog& dialog, int id) { return dialog.Item(id)->isEnabled(); }

    // Message box log lines have the form caption, icon and text, parted by bars. Questions are
    // logged the same way, with the word question in the middle.
    QString ErrorLine(const char* text) const { return QStringLiteral("Error|error|") + QString::fromUtf8(text); }

    TestEnv m_env;
    QString m_lists;
};

// Only city and Beach are created, in unsorted order, yet three rows are expected: Beach, city and
// then the default list Orvela, which is shown even without a folder.
TEST_P(ManageThemeListsTest, ShowsTheListsAndGuardsTheDefaultOne)
{
    MakeLists({"city", "Beach"});
    auto dialog = Open(QStringLiteral("Beach"));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(Rows(*dialog), (QStringList{"Beach", "city", "Orvela"}));
    EXPECT_EQ(List(*dialog)->headerItem()->text(0), QStringLiteral("Lists"));

    // Nothing selected: only Add and Close.
    EXPECT_TRUE(Enabled(*dialog, IDC_ADD_LIST));
    EXPECT_TRUE(Enabled(*dialog, IDCANCEL));
    EXPECT_FALSE(Enabled(*dialog, IDC_DELETE_LIST));
    EXPECT_FALSE(Enabled(*dialog, IDC_RENAME_LIST));

    struct RowCase
    {
        int row;
        bool editable;
    };
    // The default row is clicked between two ordinary ones, so both buttons must go on, off and on
    // again. This shows that they follow every change of selection, not just the first.
    for (const RowCase& c : {RowCase{1, true}, RowCase{2, false}, RowCase{0, true}}) {
        SCOPED_TRACE(c.row);
        ClickRow(List(*dialog), c.row);
        EXPECT_EQ(Enabled(*dialog, IDC_DELETE_LIST), c.editable);
        EXPECT_EQ(Enabled(*dialog, IDC_RENAME_LIST), c.editable);
    }
}

// A folder named ORVELA counts as the default list. It takes the place of the Orvela entry, giving
// two rows instead of three, and is protected just the same.
TEST_P(ManageThemeListsTest, DefaultListInAnotherCaseIsNeitherDeletedNorRenamed)
{
    MakeLists({"ORVELA", "Trips"});
    auto dialog = Open(QStringLiteral("Trips"));
    ASSERT_EQ(Rows(*dialog), (QStringList{"ORVELA", "Trips"}));
    ClickRow(List(*dialog), 0);
    EXPECT_FALSE(Enabled(*dialog, IDC_DELETE_LIST));
    EXPECT_FALSE(Enabled(*dialog, IDC_RENAME_LIST));
}

TEST_P(ManageThemeListsTest, AddCreatesTheListFolder)
{
    MakeLists({"Beach"});
    auto dialog = Open(QStringLiteral("Orvela"));
    ModalDriver driver;
    // The steps must be queued before the click, because the click returns only after the name
    // dialog it opens has been answered.
    driver.Then(Name(QStringLiteral("Mountains")));
    ClickId(dialog.get(), IDC_ADD_LIST);
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(driver.unexpected, 0);
    EXPECT_EQ(Folders(), (QStringList{"Beach", "Mountains"}));
    EXPECT_EQ(Rows(*dialog), (QStringList{"Beach", "Mountains", "Orvela"}));
    EXPECT_TRUE(dialog->HasChanged());
    // Adding a list does not make it the active one.
    EXPECT_EQ(dialog->GetActiveThemeListName(), QStringLiteral("Orvela"));
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

// Names that cannot be a list: taken in another case (the default one too),
// or unsafe as a folder name. Each is reported and offered again, and Cancel
// then ends the command with nothing changed.
TEST_P(ManageThemeListsTest, RefusedNamesAreReportedAndOfferedAgain)
{
    MakeLists({"Beach"});
    // A name with blanks before or after would sit beside the list without
    // them, two entries that look the same.
    const char* const kRefused[] = {"beach", "ORVELA",  "..",     ".",    "a/b",
                                    "   ",   "Orvela ", "Beach ", " Sea", "Sea\u00a0"};
    // Each name gets a new dialog, so HasChanged speaks for that name alone. The last name ends in
    // a no-break space, which must be refused like an ordinary blank.
    for (const char* refused : kRefused) {
        SCOPED_TRACE(refused);
        // The log collects lines across passes, and the check below expects exactly one.
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open(QStringLiteral("Orvela"));
        QString shownAgain;
        ModalDriver driver;
        driver.Then(Name(QString::fromUtf8(refused))).Then(Cancel(&shownAgain));
        ClickId(dialog.get(), IDC_ADD_LIST);
        EXPECT_TRUE(driver.AllUsed());
        // The second name dialog must hold the refused text, so that the user can correct it
        // instead of typing it anew.
        EXPECT_EQ(shownAgain, QString::fromUtf8(refused));
        EXPECT_EQ(m_env.MessageBoxLines(), QStringList{ErrorLine(GetParam().notCreated)});
        EXPECT_EQ(Folders(), QStringList{"Beach"});
        EXPECT_FALSE(dialog->HasChanged());
    }
}

// One click on Add covers both attempts: BEACH is refused because Beach exists, then Beach 2 is
// accepted. A blank inside a name is allowed, unlike one at either end.
TEST_P(ManageThemeListsTest, AFailedAddCanBeCorrected)
{
    MakeLists({"Beach"});
    auto dialog = Open(QStringLiteral("Orvela"));
    ModalDriver driver;
    driver.Then(Name(QStringLiteral("BEACH"))).Then(Name(QStringLiteral("Beach 2")));
    ClickId(dialog.get(), IDC_ADD_LIST);
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(Folders(), (QStringList{"Beach", "Beach 2"}));
    EXPECT_TRUE(dialog->HasChanged());
}

TEST_P(ManageThemeListsTest, DeleteAsksAndMovesTheActiveNameToTheDefaultList)
{
    MakeLists({"Beach", "City", "Trips"});
    struct DeleteCase
    {
        const char* active;
        int row;
        MsgResult answer;
        const char* activeAfter;
        const char* foldersAfter;
    };
    // The cases build on each other's folders, so their order matters. No keeps all three; Yes on
    // row 0 removes Beach and leaves City and Trips; Yes on row 0 then removes City. Only the
    // second case deletes the active list, matched although it is given as beach.
    const DeleteCase kCases[] = {
        {"beach", 0, MsgResult::No, "beach", "Beach,City,Trips"},
        {"beach", 0, MsgResult::Yes, "Orvela", "City,Trips"},
        {"Trips", 0, MsgResult::Yes, "Trips", "Trips"},
    };
    for (const DeleteCase& c : kCases) {
        SCOPED_TRACE(c.foldersAfter);
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open(QString::fromUtf8(c.active));
        // Taken before the deletion, since the row shows another list afterwards.
        const QString name = Rows(*dialog).at(c.row);
        ClickRow(List(*dialog), c.row);
        // The question is asked during the click, so its answer has to be waiting already.
        PushMessageBoxAnswer(c.answer);
        ClickId(dialog.get(), IDC_DELETE_LIST);
        EXPECT_EQ(m_env.MessageBoxLines(), QStringList{QString::fromUtf8(GetParam().confirmCaption) + "|question|" +
                                                       QString::fromUtf8(GetParam().confirmText).arg(name)});
        EXPECT_EQ(Folders().join(','), QString::fromUtf8(c.foldersAfter));
        EXPECT_EQ(dialog->GetActiveThemeListName(), QString::fromUtf8(c.activeAfter));
        EXPECT_EQ(dialog->HasChanged(), c.answer == MsgResult::Yes);
        if (c.answer == MsgResult::Yes) {
            // The same row position stays selected and shows the next name.
            EXPECT_EQ(List(*dialog)->GetSelectedIndexes(), QList<int>{c.row});
            // Comparing with the first folder works because the deleted row is 0 in both Yes cases
            // and the default list, having no folder here, stands last.
            EXPECT_EQ(Rows(*dialog).at(c.row), Folders().first());
        }
    }
}

TEST_P(ManageThemeListsTest, DeletingTheLastRowLeavesNothingSelected)
{
    // Orvela gets a real folder so that it sorts before Zoo. Without one the default entry would
    // follow Zoo, and the deleted row would not be the last.
    MakeLists({"Beach", "Orvela", "Zoo"});
    auto dialog = Open(QStringLiteral("Orvela"));
    ASSERT_EQ(Rows(*dialog), (QStringList{"Beach", "Orvela", "Zoo"}));
    ClickRow(List(*dialog), 2);
    PushMessageBoxAnswer(MsgResult::Yes);
    ClickId(dialog.get(), IDC_DELETE_LIST);
    EXPECT_EQ(Rows(*dialog), (QStringList{"Beach", "Orvela"}));
    EXPECT_TRUE(List(*dialog)->GetSelectedIndexes().isEmpty());
    EXPECT_FALSE(Enabled(*dialog, IDC_DELETE_LIST));
}

TEST_P(ManageThemeListsTest, AFailedDeleteIsReportedAndChangesNothing)
{
    MakeLists({"Beach"});
    auto dialog = Open(QStringLiteral("Beach"));
    ClickRow(List(*dialog), 0);
    // The list disappears behind the dialog's back: the deletion fails.
    ASSERT_TRUE(QDir(m_lists + "/Beach").removeRecursively());
    PushMessageBoxAnswer(MsgResult::Yes);
    ClickId(dialog.get(), IDC_DELETE_LIST);
    const QStringList lines = m_env.MessageBoxLines();
    // The question comes first and the error second. The size is asserted because the next line
    // indexes into the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], ErrorLine(GetParam().notDeleted));
    // After the failure the row stays, even though its folder is gone.
    EXPECT_EQ(Rows(*dialog), (QStringList{"Beach", "Orvela"}));
    EXPECT_EQ(dialog->GetActiveThemeListName(), QStringLiteral("Beach"));
    EXPECT_FALSE(dialog->HasChanged());
}

TEST_P(ManageThemeListsTest, RenameKeepsTheFilesAndFollowsTheActiveList)
{
    MakeLists({"Beach", "City"});
    // WriteFile takes a path relative to the root of the test environment, so the root and the
    // slash after it are cut off the absolute path.
    m_env.WriteFile(QString(m_lists + "/Beach/keep.xml").mid(m_env.Root().size() + 1), "<x/>");
    struct RenameCase
    {
        const char* active;
        int row;
        const char* newName;
        const char* activeAfter;
        const char* foldersAfter;
    };
    // Each case starts from the folders the one before left: Beach and City become City and Sea,
    // then Sea and Town, then sea and Town. Row 0 is therefore Beach, City and Sea in turn. The
    // last case must not be refused as a taken name, since the only match is the list being
    // renamed.
    const RenameCase kCases[] = {
        {"beach", 0, "Sea", "Sea", "City,Sea"}, // the active list, named in another case
        {"Sea", 0, "Town", "Sea", "Sea,Town"},  // another list
        {"Sea", 0, "sea", "sea", "sea,Town"},   // a change of case alone
    };
    for (const RenameCase& c : kCases) {
        SCOPED_TRACE(c.newName);
        auto dialog = Open(QString::fromUtf8(c.active));
        const QString old = Rows(*dialog).at(c.row);
        ClickRow(List(*dialog), c.row);
        QString offered;
        ModalDriver driver;
        driver.Then(Name(QString::fromUtf8(c.newName), &offered));
        ClickId(dialog.get(), IDC_RENAME_LIST);
        EXPECT_TRUE(driver.AllUsed());
        EXPECT_EQ(offered, old) << "the name dialog starts with the old name";
        EXPECT_EQ(Folders().join(','), QString::fromUtf8(c.foldersAfter));
        EXPECT_EQ(dialog->GetActiveThemeListName(), QString::fromUtf8(c.activeAfter));
        EXPECT_TRUE(dialog->HasChanged());
    }
    // The file written into Beach has moved along through Sea to sea.
    EXPECT_TRUE(QFileInfo::exists(m_lists + "/sea/keep.xml"));
}

// CITY collides with City in another case; the other names are refused for their outer blanks,
// even where no similar list exists, as with Sea.
TEST_P(ManageThemeListsTest, RenameOntoATakenNameIsReportedAndOfferedAgain)
{
    MakeLists({"Beach", "City"});
    for (const char* refused : {"CITY", "City ", " Sea", "Beach "}) {
        SCOPED_TRACE(refused);
        QFile::remove(m_env.MessageBoxLog());
        auto dialog = Open(QStringLiteral("Beach"));
        ClickRow(List(*dialog), 0);
        QString offeredAgain;
        ModalDriver driver;
        driver.Then(Name(QString::fromUtf8(refused))).Then(Cancel(&offeredAgain));
        ClickId(dialog.get(), IDC_RENAME_LIST);
        EXPECT_TRUE(driver.AllUsed());
        EXPECT_EQ(offeredAgain, QString::fromUtf8(refused));
        EXPECT_EQ(m_env.MessageBoxLines(), QStringList{ErrorLine(GetParam().notRenamed)});
        EXPECT_EQ(Folders(), (QStringList{"Beach", "City"}));
        EXPECT_EQ(dialog->GetActiveThemeListName(), QStringLiteral("Beach"));
        EXPECT_FALSE(dialog->HasChanged());
    }
}

TEST_P(ManageThemeListsTest, EnterInTheListClosesTheDialogAndTheColumnSpansTheList)
{
    MakeLists({"Beach"});
    auto dialog = Open("Beach");
    auto* list = dialog->Item<ReportListView>(IDC_LISTS);
    // Widths are compared only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The only column is as wide as the list's client area from the start.
    EXPECT_GT(list->viewport()->width(), 200);
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width());

    // No steps are queued: the driver is here to record the title of any dialog that Enter might
    // open by mistake.
    ModalDriver driver;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(driver.titles.isEmpty()) << "Enter opened " << driver.titles.join(", ").toStdString();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(Folders(), QStringList{"Beach"});
}

// The names become part of the test names and must differ between the two modes.
INSTANTIATE_TEST_SUITE_P(BothKinds, ManageThemeListsTest, ::testing::ValuesIn(kModes),
                         [](const auto& kind) { return kind.param.mode == 1 ? "Wallpaper" : "Screensaver"; });

// For tests that need no run per mode. It works on a screensaver manager of its own instead of a
// whole engine state.
class ThemeListDialogsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        m_screensavers.SetDataFolder(GetDataFolder());
    }
    TestEnv m_env;
    CScreensaverManager m_screensavers;
};

TEST_F(ThemeListDialogsTest, NameDialogOkNeedsANameAndTheNameHasAtMost32Characters)
{
    CThemeListNameDialog dialog;
    dialog.show();
    auto* edit = dialog.Item<QLineEdit>(IDC_LIST_NAME);
    QWidget* ok = dialog.Item(IDOK);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Theme list name"));
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edit, QStringLiteral(" "));
    EXPECT_TRUE(ok->isEnabled()) << "blanks count as a name";
    // Empties the field again, which must disable OK and also lets the length check start from
    // nothing: of 40 typed characters, 32 remain.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edit, QString(40, QLatin1Char('x')));
    EXPECT_EQ(edit->text(), QString(32, QLatin1Char('x')));
    QTest::mouseClick(qobject_cast<QPushButton*>(ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_strName, QString(32, QLatin1Char('x')));
}

TEST_F(ThemeListDialogsTest, NameDialogStartsWithThePresetName)
{
    CThemeListNameDialog dialog;
    // Must be set before show, which puts it into the field. The same member carries the accepted
    // name back after OK.
    dialog.m_strName = QStringLiteral("Beach");
    dialog.show();
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_LIST_NAME)->text(), QStringLiteral("Beach"));
    EXPECT_TRUE(dialog.Item(IDOK)->isEnabled());
}

TEST_F(ThemeListDialogsTest, DialogNeverShrinksAndTheColumnSpansTheList)
{
    CManageThemeListsDialog dialog(m_screensavers, CManageThemeListsDialog::kModeWallpaper, QString());
    dialog.show();
    const QSize initial = dialog.size();
    EXPECT_EQ(dialog.minimumSize(), initial);
    auto* list = dialog.Item<ReportListView>(IDC_LISTS);
    QWidget* add = dialog.Item(IDC_ADD_LIST);
    QWidget* close = dialog.Item(IDCANCEL);
    // QRect::right is one less than x plus width, so this gap is one pixel too large. It is
    // measured the same way after resizing, so the comparison holds.
    const int addRightGap = initial.width() - add->geometry().right();
    const QPoint closeGap(initial.width() - close->x(), initial.height() - close->y());

    dialog.resize(initial + QSize(150, 80));
    // Lets pending resize and layout events run before positions are measured.
    QApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width());
    EXPECT_EQ(list->width(), dialog.Item(IDC_LISTS)->width());
    EXPECT_EQ(dialog.width() - add->geometry().right(), addRightGap) << "the buttons follow the right edge";
    EXPECT_EQ(QPoint(dialog.width() - close->x(), dialog.height() - close->y()), closeGap);

    dialog.resize(initial - QSize(100, 50));
    EXPECT_GE(dialog.width(), initial.width());
    EXPECT_GE(dialog.height(), initial.height());
}

TEST_F(ThemeListDialogsTest, FrameHookRunsTheDialogModallyAndReturnsItsResult)
{
    ASSERT_TRUE(QDir().mkpath(GetDataFolder() + "/Wallpaper Theme Lists/Beach"));
    FrameDialogs hooks;
    InstallManageThemeListsHook(hooks);
    ASSERT_TRUE(hooks.runManageThemeLists);
    CEngineState state;
    CMainFrame frame(state);
    ModalDriver driver;
    QString title;
    // The click on Rename opens the name dialog while this step is still running, so the next step
    // answers that inner dialog and the third closes the management dialog.
    driver.Then([&](QWidget* window) {
        title = window->windowTitle();
        auto* dialog = qobject_cast<CManageThemeListsDialog*>(window);
        ASSERT_TRUE(dialog);
        ClickRow(dialog->Item<ReportListView>(IDC_LISTS), 0);
        ClickId(window, IDC_RENAME_LIST);
    });
    driver.Then(Name(QStringLiteral("Sea")));
    // Closing with this button does not undo the rename, so the result still reports a change and
    // Sea as the active list.
    driver.Then([](QWidget* window) { ClickId(window, IDCANCEL); });
    const ManageThemeListsResult result = hooks.runManageThemeLists(frame, 1, QStringLiteral("Beach"));
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(title, QStringLiteral("Manage wallpaper theme lists"));
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.activeListName, QStringLiteral("Sea"));
}

} // namespace
