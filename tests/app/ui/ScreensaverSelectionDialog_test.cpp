// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The screensaver selection dialog driven as the user drives it: check boxes
// that rewrite the edited list's file at once, the theme-list combo, the live
// preview of the row last changed, settings and the full-screen test, help,
// resizing. Shell-script screensavers lie in the private Windows and System
// folders; the process starter and the message boxes are the only fakes.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/controls/ScreensaverPreviewWnd.h"
#include "app/dialogs/screensaver/ScreensaverSelectionDialog.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/screensavers/ScreensaverThemeList.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

// Limit in milliseconds for outcomes that arrive only some time after the call that causes them,
// such as the end of a preview process or the column width after a resize.
constexpr int kWaitMs = 5000;

// Each test gets a fresh fixture: SetUp lays out the screensaver files and swaps in the fake
// starter, the test writes its lists and settings, and Open builds the dialog that reads them.
// List, Lists, Control and the helpers built on them go through m_dialog, so they may be called
// only after Open. What the dialog did is then judged from three sides: the controls, the list
// file read back from disk, and the calls the fake starter recorded.
class ScreensaverSelectionDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        // The starter is process-wide, so the one replaced is kept for TearDown to put back.
        m_previousStarter = SetCurrentProcessStarter(m_starter);
        m_screensavers.SetDataFolder(GetDataFolder());
        m_screensavers.SetActiveThemeListName(QStringLiteral("Orvela"));
        m_a = MakeScreensaver(m_env.WindowsDir(), "a.scr");
        m_b = MakeScreensaver(m_env.SystemDir(), "b.scr");
        // The product's own screensaver lies in the folder too, yet the rows expected below name
        // only a and b: it must not be offered in its own lists.
        MakeScreensaver(m_env.WindowsDir(), "Orvela.scr");
    }

    // The dialog goes first, while the fake starter is still in place, so that ending a running
    // preview reaches the fake. The remaining calls reset process-wide state (help hook, queued
    // answers, language) that would otherwise carry over into the next test.
    void TearDown() override
    {
        m_dialog.reset();
        ResourceDialog::SetHelpHook({});
        ClearMessageBoxAnswers();
        UseEnglishResources();
        SetCurrentProcessStarter(m_previousStarter);
    }

    // Returns the path exactly as built here, because tests compare it with stored paths and
    // started programs as strings. EXPECT is used since the fatal ASSERT macros need a function
    // that returns void.
    static QString MakeScreensaver(const QString& folder, const char* name)
    {
        const QString path = folder + "/" + name;
        QDir().mkpath(folder);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        // A file freshly written by QFile has no execute permission; it is added to the
        // permissions already there.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // Writes a list file naming the given paths as left out, which is what the false stands for. A
    // failed save stops only this helper, not the test that called it.
    static void SaveList(const QString& name, const QStringList& disabled)
    {
        CScreensaverThemeList list(GetDataFolder());
        for (const QString& path : disabled)
            list.AddPath(CScreensaverPath(path, QString(), false));
        ASSERT_TRUE(list.Save(name));
    }

    // The paths that the list's file names (the screensavers left out).
    static QStringList DisabledIn(const QString& name)
    {
        // A new object loads the file, so the answer comes from disk and not from anything the
        // dialog holds in memory. The outcome of the load is not checked here.
        CScreensaverThemeList list(GetDataFolder());
        list.Load(name);
        QStringList paths;
        for (const CScreensaverPath& entry : list.entries)
            paths << entry.path;
        return paths;
    }

    static QString ListFile(const QString& name) { return CScreensaverThemeList::ListFilePath(GetDataFolder(), name); }

    CScreensaverSelectionDialog& Open()
    {
        // The new dialog is built before an old one in m_dialog is destroyed; a test that opens
        // twice resets m_dialog in between. show() does not block, so the test goes on to drive
        // the controls itself.
        m_dialog = std::make_unique<CScreensaverSelectionDialog>(m_screensavers);
        m_dialog->show();
        return *m_dialog;
    }

    ReportListView* List() const { return m_dialog->Item<ReportListView>(IDC_SCREENSAVER_LIST); }
    QComboBox* Lists() const { return m_dialog->Item<QComboBox>(IDC_EDITED_SCREENSAVER_THEME_LIST); }
    QWidget* Control(int id) const { return m_dialog->Item(id); }

    // One string per row in the order shown, the name followed by + for checked or - for
    // unchecked. "a-", "b+" means that a is left out and b takes part, so one comparison covers
    // names, order and checks.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < List()->GetItemCount(); ++i)
            rows << List()->GetItemText(i, 0) + (List()->GetCheck(i) ? "+" : "-");
        return rows;
    }

    // Makes the row the current one, as a click on it does.
    void SelectRow(int row) const
    {
        List()->setFocus();
        List()->setCurrentItem(List()->topLevelItem(row));
    }
    // Toggles the current row's check box with the space bar.
    void ToggleCurrentRow() const { QTest::keyClick(List(), Qt::Key_Space); }

    // Qt tells a user's choice from a change made by code, so the last step has to be a key press.
    // The combo is first set to a neighbour and then moved onto the wanted entry: index 1 is
    // reached from 0 with Down, index 0 from 1 with Up.
    void ChooseList(const QString& name) const
    {
        const int index = Lists()->findText(name);
        ASSERT_GE(index, 0);
        // With a single entry there would be no neighbour to step from.
        ASSERT_GT(Lists()->count(), 1);
        Lists()->setFocus();
        Lists()->setCurrentIndex(index > 0 ? index - 1 : 1);
        QTest::keyClick(Lists(), index > 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(Lists()->currentText(), name);
    }

    void ClickButton(int id) const { QTest::mouseClick(m_dialog->Item<QAbstractButton>(id), Qt::LeftButton); }

    QList<FakeProcessStarter::Call> Calls() const { return m_starter->Calls(); }
    // The frame's window id in decimal, the form in which it follows "/p" on the preview's command
    // line.
    QString FrameId() const { return QString::number(Control(IDC_SCREENSAVER_PREVIEW_FRAME)->winId()); }

    // Passes once at least count processes have ended; a test that needs an exact number or a
    // certain process compares Ended() afterwards.
    bool WaitEnded(qsizetype count) const
    {
        return WaitUntil([&] { return m_starter->Ended().size() >= count; }, kWaitMs);
    }

    // Members are destroyed in reverse order, so the environment outlives everything below it and
    // m_screensavers outlives the dialog built on it.
    TestEnv m_env;
    std::shared_ptr<FakeProcessStarter> m_starter = std::make_shared<FakeProcessStarter>();
    std::shared_ptr<IProcessStarter> m_previousStarter;
    CScreensaverManager m_screensavers;
    std::unique_ptr<CScreensaverSelectionDialog> m_dialog;
    // Full paths of a.scr in the Windows folder and b.scr in the System folder.
    QString m_a, m_b;
};

TEST_F(ScreensaverSelectionDialogTest, EachCheckBoxChangeRewritesTheListFile)
{
    Open();
    EXPECT_EQ(m_dialog->windowTitle(), "Screensaver selection");
    EXPECT_EQ(Lists()->currentText(), "Orvela");
    // A list without its file: every installed screensaver takes part.
    EXPECT_EQ(Rows(), QStringList({"a+", "b+"}));
    EXPECT_FALSE(QFile::exists(ListFile("Orvela")));

    SelectRow(0);
    ToggleCurrentRow();
    EXPECT_EQ(Rows(), QStringList({"a-", "b+"}));
    EXPECT_EQ(DisabledIn("Orvela"), QStringList({m_a}));

    ToggleCurrentRow();
    EXPECT_EQ(Rows(), QStringList({"a+", "b+"}));
    // Checking every row again leaves an empty file, not a missing one. DisabledIn alone would not
    // tell the two apart.
    EXPECT_TRUE(QFile::exists(ListFile("Orvela")));
    EXPECT_EQ(DisabledIn("Orvela"), QStringList());
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
    // The dialog edits lists; the active one stays.
    EXPECT_EQ(m_screensavers.GetActiveThemeListName(), "Orvela");
}

TEST_F(ScreensaverSelectionDialogTest, OpensOnTheActiveListAndTheComboSwitchesTheChecks)
{
    ASSERT_TRUE(CreateScreensaverThemeList(m_screensavers, "Work"));
    SaveList("Work", {m_b});
    // The name is written to the stored setting and not through m_screensavers, which SetUp gave
    // "Orvela"; the dialog has to follow the setting.
    WriteProfileString(Setting::Screensavers::ActiveThemeList, "Work");
    Open();
    EXPECT_EQ(Lists()->currentText(), "Work");
    EXPECT_EQ(Rows(), QStringList({"a+", "b-"}));

    SelectRow(0);
    ASSERT_EQ(Calls().size(), 1);
    CScreensaverPreviewWnd* preview = m_dialog->PreviewWindow();
    ASSERT_TRUE(preview);

    // Another list: only the check boxes change, the preview goes on.
    ChooseList("Work");
    // "Orvela" is index 0 and "Work" index 1, so this is a single Up from the entry chosen before.
    ChooseList("Orvela");
    EXPECT_EQ(Rows(), QStringList({"a+", "b+"}));
    // The same window object and an unchanged call count together show that the preview was
    // neither stopped nor started again.
    EXPECT_EQ(m_dialog->PreviewWindow(), preview);
    EXPECT_EQ(m_dialog->PreviewIndex(), 0);
    EXPECT_EQ(Calls().size(), 1);

    // A change now goes to the list shown.
    SelectRow(1);
    ToggleCurrentRow();
    EXPECT_EQ(DisabledIn("Orvela"), QStringList({m_b}));
    // Still what SaveList put there at the start.
    EXPECT_EQ(DisabledIn("Work"), QStringList({m_b}));
}

TEST_F(ScreensaverSelectionDialogTest, AMissingActiveListOpensOnTheFirstList)
{
    ASSERT_TRUE(CreateScreensaverThemeList(m_screensavers, "Evening"));
    ASSERT_TRUE(CreateScreensaverThemeList(m_screensavers, "Work"));
    WriteProfileString(Setting::Screensavers::ActiveThemeList, "Gone");
    Open();
    EXPECT_EQ(Lists()->count(), 3);
    // The lists are Evening, Orvela and Work; the first in that order is taken, not the default
    // list.
    EXPECT_EQ(Lists()->currentText(), "Evening");
}

TEST_F(ScreensaverSelectionDialogTest, TheChangedRowIsPreviewedUntilAClickOnNoRow)
{
    Open();
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_FALSE(Control(IDC_PREVIEW_BUTTON)->isEnabled());
    EXPECT_TRUE(Calls().isEmpty());

    SelectRow(0);
    EXPECT_TRUE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_TRUE(Control(IDC_PREVIEW_BUTTON)->isEnabled());
    ASSERT_EQ(Calls().size(), 1);
    EXPECT_EQ(Calls()[0].program, m_a);
    EXPECT_EQ(Calls()[0].arguments, QStringList({"/p", FrameId()}));
    ASSERT_TRUE(m_dialog->PreviewWindow());
    EXPECT_EQ(m_dialog->PreviewWindow()->parentWidget(), Control(IDC_SCREENSAVER_PREVIEW_FRAME));
    EXPECT_EQ(Control(IDC_SCREENSAVER_PREVIEW_FRAME)->size(), QSize(152, 112));
    // The 152 by 112 frame starts 11 right of and 15 below the picture's corner, so it covers
    // columns 11 to 162 and rows 15 to 126 of it.
    EXPECT_EQ(Control(IDC_SCREENSAVER_PREVIEW_FRAME)->pos(), Control(IDC_MONITOR_PICTURE)->pos() + QPoint(11, 15));
    // Read now, because the next selection replaces the preview.
    const ProcessId first = m_dialog->PreviewWindow()->Process();

    SelectRow(1);
    ASSERT_EQ(Calls().size(), 2);
    EXPECT_EQ(Calls()[1].program, m_b);
    ASSERT_TRUE(WaitEnded(1));
    EXPECT_EQ(m_starter->Ended()[0], first);

    // Below the last row: the selection and the preview end.
    const QPoint empty(10, List()->viewport()->height() - 5);
    // Makes sure the point lies under both rows; on a row the click would select it instead.
    ASSERT_EQ(List()->itemAt(empty), nullptr);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(m_dialog->GetSelectedItems().isEmpty());
    EXPECT_EQ(m_dialog->PreviewIndex(), -1);
    EXPECT_EQ(m_dialog->PreviewWindow(), nullptr);
    EXPECT_FALSE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
    EXPECT_FALSE(Control(IDC_PREVIEW_BUTTON)->isEnabled());
    ASSERT_TRUE(WaitEnded(2));
    EXPECT_EQ(Calls().size(), 2);
}

TEST_F(ScreensaverSelectionDialogTest, SettingsAndPreviewActOnThePreviewedRow)
{
    Open();
    SelectRow(1);
    ASSERT_EQ(Calls().size(), 1);
    ClickButton(IDC_SCREENSAVER_SETTINGS);
    ASSERT_EQ(Calls().size(), 2);
    EXPECT_EQ(Calls()[1].program, m_b);
    // Settings get the dialog's own window id, while the preview gets the frame's.
    EXPECT_EQ(Calls()[1].arguments, QStringList({"/c", QString::number(m_dialog->winId())}));
    EXPECT_TRUE(m_dialog->PreviewWindow());

    ClickButton(IDC_PREVIEW_BUTTON);
    ASSERT_EQ(Calls().size(), 3);
    EXPECT_EQ(Calls()[2].program, m_b);
    EXPECT_EQ(Calls()[2].arguments, QStringList({"/s"}));
    EXPECT_EQ(m_dialog->PreviewWindow(), nullptr);
    ASSERT_TRUE(WaitEnded(1));

    // Closing the dialog leaves the settings and the test running.
    ClickButton(IDCANCEL);
    EXPECT_FALSE(m_dialog->isVisible());
    // Gives a process ended by mistake time to show up; the one already counted is the embedded
    // preview.
    QTest::qWait(20);
    EXPECT_EQ(m_starter->Ended().size(), 1);
}

TEST_F(ScreensaverSelectionDialogTest, ClosingEndsThePreview)
{
    Open();
    SelectRow(0);
    ASSERT_TRUE(m_dialog->PreviewWindow());
    const ProcessId process = m_dialog->PreviewWindow()->Process();
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_dialog->isVisible());
    ASSERT_TRUE(WaitEnded(1));
    EXPECT_EQ(m_starter->Ended(), QList<ProcessId>({process}));
}

TEST_F(ScreensaverSelectionDialogTest, AListThatCannotBeSavedIsReportedAndTheRowKeepsItsState)
{
    // A file where the list's folder should be: neither folder nor file can be made.
    const QString folder = GetScreensaverThemeListFolder(m_screensavers, "Orvela");
    // WriteFile takes a path relative to the environment's root, so the absolute folder is
    // converted first.
    m_env.WriteFile(QDir(m_env.Root()).relativeFilePath(folder), "in the way");
    Open();
    SelectRow(0);
    ToggleCurrentRow();
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList({"Error|error|The screensaver theme list could not be saved."}));
    EXPECT_EQ(Rows(), QStringList({"a-", "b+"}));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    // The failed save must leave the file in the way as it was.
    EXPECT_EQ(blocker.readAll(), "in the way");
}

TEST_F(ScreensaverSelectionDialogTest, TheSameFileInBothFoldersIsTwoRows)
{
    const QString twin = MakeScreensaver(m_env.SystemDir(), "a.scr");
    Open();
    EXPECT_EQ(Rows(), QStringList({"a+", "a+", "b+"}));
    // Two equal names have no order a test could rely on, so the path of row 0 is asked from the
    // dialog and either file is accepted.
    const QString first = m_dialog->InstalledScreensavers()[0].path;
    ASSERT_TRUE(first == m_a || first == twin);
    SelectRow(0);
    ToggleCurrentRow();
    EXPECT_EQ(Rows(), QStringList({"a-", "a+", "b+"}));
    // Only one of the twins is stored: entries are told apart by full path, not by name.
    EXPECT_EQ(DisabledIn("Orvela"), QStringList({first}));
}

TEST_F(ScreensaverSelectionDialogTest, AnUninstalledScreensaverLeavesTheFileAtTheNextChange)
{
    const QString gone = m_env.Root() + "/gone/x.scr";
    SaveList("Orvela", {gone, m_a});
    Open();
    EXPECT_EQ(Rows(), QStringList({"a-", "b+"}));
    // Opening alone does not rewrite the file, so the missing entry is still in it.
    EXPECT_EQ(DisabledIn("Orvela"), QStringList({gone, m_a}));
    SelectRow(1);
    ToggleCurrentRow();
    EXPECT_EQ(DisabledIn("Orvela"), QStringList({m_a, m_b}));
}

TEST_F(ScreensaverSelectionDialogTest, HelpOpensAtTheDialogsTopic)
{
    QList<int> contexts;
    ResourceDialog::SetHelpHook([&contexts](int context) { contexts << context; });
    Open();
    ClickButton(IDC_HELP_BUTTON);
    QTest::keyClick(m_dialog.get(), Qt::Key_F1);
    // One entry from the button and one from F1.
    EXPECT_EQ(contexts, QList<int>({IDD_SCREENSAVER_SELECTION, IDD_SCREENSAVER_SELECTION}));
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(ScreensaverSelectionDialogTest, ResizingGrowsTheListAndNeverShrinksBelowTheStart)
{
    Open();
    const QSize start = m_dialog->size();
    EXPECT_EQ(m_dialog->minimumSize(), start);
    const QRect list = List()->geometry();
    const QRect help = Control(IDC_HELP_BUTTON)->geometry();
    const QRect close = Control(IDCANCEL)->geometry();

    m_dialog->resize(start + QSize(120, 80));
    // 120 wider and 80 taller: the list takes up all the growth, and the buttons keep their size
    // and move by the same amounts.
    EXPECT_EQ(List()->geometry(), list.adjusted(0, 0, 120, 80));
    EXPECT_EQ(Control(IDC_HELP_BUTTON)->geometry(), help.translated(120, 80));
    EXPECT_EQ(Control(IDCANCEL)->geometry(), close.translated(120, 80));
    // The column follows the new width with a delay, so it is polled.
    EXPECT_EVENTUALLY(List()->columnWidth(0) == List()->viewport()->width(), kWaitMs);

    m_dialog->resize(start - QSize(100, 100));
    EXPECT_EQ(m_dialog->size(), start);
}

TEST_F(ScreensaverSelectionDialogTest, FrenchTexts)
{
    // Loaded before the dialog is built; TearDown switches back to English.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    Open();
    EXPECT_EQ(m_dialog->windowTitle(), QString::fromUtf8("Sélection des écrans de veille"));
    EXPECT_EQ(List()->headerItem()->text(0), QString::fromUtf8("Écrans de veille disponibles"));
}

} // namespace

namespace {

// Enter closes the dialog as OK, wherever the focus is, and never runs the
// previewed screensaver's settings (the first push button of the dialog).
TEST_F(ScreensaverSelectionDialogTest, EnterClosesTheDialogAndStartsNothing)
{
    for (const int focus : {IDC_SCREENSAVER_LIST, IDC_EDITED_SCREENSAVER_THEME_LIST}) {
        SCOPED_TRACE(focus);
        Open();
        SelectRow(1);
        // With the settings button disabled, Enter could not trigger it and the test would prove
        // nothing.
        ASSERT_TRUE(Control(IDC_SCREENSAVER_SETTINGS)->isEnabled());
        // Counted after SelectRow, which has itself started a preview.
        const qsizetype started = Calls().size();
        Control(focus)->setFocus();
        QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->result(), int(IDOK));
        EXPECT_EQ(Calls().size(), started);
        m_dialog.reset();
    }
}

} // namespace
