// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The wallpaper effects dialog driven as the user drives it, over real theme
// lists in a private data folder: choosing the list, adding every effect
// through the Add menu, deleting and moving effects, the probability edit and
// its arrows with the validation messages (logged), failed saves, help,
// resizing and the hook the Wallpapers page runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperEffectsDialog.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/TextFile.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/UpDownControl.h"
#include "tests/app/ui/ThemeListDialogFixture.h"
#include "tests/mock/FakeHelpViewer.h"

namespace {

// Drives the effects dialog through its controls and compares what its rows show with what a fresh
// load of the list's file gives, and with the message-box log. A test writes its lists with
// SaveEffects, names the one to start on in the ActiveThemeList setting, and calls Open, which
// shows the dialog without a modal loop, so that the test body keeps control. The Add menu, and
// the dialog run by the hook, hold their caller until they close, so their answers must be
// registered with WhenShown before the click or call that opens them. kOutOfRange is the whole
// logged line of the refusal of a number outside the range.
const QString kOutOfRange = QStringLiteral("Orvela|warning|Please enter an integer between 0 and 100.");

// Chooses a command in the next menu that drops down, with the keyboard;
// the menu's texts go to *texts when asked.
void ChooseInNextMenu(int command, QStringList* texts = nullptr)
{
    // Nothing is chosen yet when this returns: the action runs once a popup is up, so the call
    // must come before the click that opens the menu. The command and the pointer are captured by
    // value because the lambda outlives this function; *texts itself must live until the menu has
    // closed.
    WhenShown([] { return QApplication::activePopupWidget(); },
              [command, texts](QWidget* widget) {
                  // A popup of another class, such as the drop-down list of a combo box, gives
                  // null here. It is closed so that the test fails at once instead of staying in
                  // the popup.
                  auto* menu = qobject_cast<QMenu*>(widget);
                  if (!menu) {
                      ADD_FAILURE() << "not a menu";
                      widget->close();
                      return;
                  }
                  QAction* chosen = nullptr;
                  // The loop goes on after a match, so that *texts receives the whole menu and not
                  // just the items above the chosen one.
                  for (QAction* action : menu->actions()) {
                      if (texts)
                          *texts << action->text();
                      // The command id travels in the action's data. An action without data, such
                      // as a separator, reads as 0.
                      if (action->data().toInt() == command)
                          chosen = action;
                  }
                  // Without the close, the menu would go on waiting for a choice and the click
                  // that opened it would not return.
                  if (!chosen) {
                      ADD_FAILURE() << "no menu item " << command;
                      menu->close();
                      return;
                  }
                  // Return triggers the active item of a menu, so the item has to be made active
                  // first.
                  menu->setActiveAction(chosen);
                  QTest::keyClick(menu, Qt::Key_Return);
              });
}

// The lists are saved and loaded through CWallpaperThemeList, apart from the dialog, so that a
// check of Describe(LoadEffects(name)) tells what reached the disk and not what the dialog holds
// in memory.
class WallpaperEffectsDialogTest : public ThemeListDialogTest
{
  protected:
    // The ASSERT leaves just this helper: after a failed save the test is marked as failed, but
    // its body runs on.
    static void SaveEffects(const QString& name, const QList<CWallpaperEffect>& effects)
    {
        CWallpaperThemeList list;
        list.effects = effects;
        ASSERT_TRUE(list.SaveEffects(name));
    }

    // A new object for each call, so that no effect from an earlier load can slip into the
    // comparison.
    static QList<CWallpaperEffect> LoadEffects(const QString& name)
    {
        CWallpaperThemeList list;
        list.LoadEffects(name);
        return list.effects;
    }

    // Gives one string for each effect, such as "Pixelate:30", so that a whole list is compared,
    // order included, in one EXPECT_EQ. The word is the stored one; RowTexts shows the same effect
    // under its listed name, as "Pixalization 30%".
    static QStringList Describe(const QList<CWallpaperEffect>& effects)
    {
        QStringList out;
        for (const CWallpaperEffect& effect : effects)
            out << QStringLiteral("%1:%2").arg(GetEffectStoredName(effect.type)).arg(effect.probability);
        return out;
    }

    // Shown, not run, so the call returns at once and the test goes on driving the dialog. The
    // lists and the ActiveThemeList setting must be written before, as they decide what the dialog
    // starts with. The dialog is destroyed with the returned pointer.
    std::unique_ptr<CWallpaperEffectsDialog> Open()
    {
        auto dialog = std::make_unique<CWallpaperEffectsDialog>(m_engineState);
        dialog->show();
        return dialog;
    }

    static ReportListView* Rows(const CWallpaperEffectsDialog& dialog)
    {
        return dialog.Item<ReportListView>(IDC_EFFECT_LIST);
    }
    static QLineEdit* Probability(const CWallpaperEffectsDialog& dialog)
    {
        return dialog.Item<QLineEdit>(IDC_PROBABILITY);
    }
    static UpDownControl* Spin(const CWallpaperEffectsDialog& dialog)
    {
        return dialog.Item<UpDownControl>(IDC_PROBABILITY_SPIN);
    }

    // Joins the two columns of each row with a space, as in "Blur 100%": what the user sees, to
    // set beside Describe, which tells what the file holds.
    static QStringList RowTexts(const CWallpaperEffectsDialog& dialog)
    {
        QStringList texts;
        for (int i = 0; i < Rows(dialog)->GetItemCount(); ++i)
            texts << Rows(dialog)->GetItemText(i, 0) + " " + Rows(dialog)->GetItemText(i, 1);
        return texts;
    }

    // The label, the edit and the arrows have to show and hide together. The label gives the
    // answer, and a control that differs from it fails the test whatever the caller expected. A
    // child of a hidden window counts as not visible, so the dialog must still be open.
    static bool ProbabilityShown(const CWallpaperEffectsDialog& dialog)
    {
        const bool label = dialog.Item(IDC_PROBABILITY_LABEL)->isVisible();
        EXPECT_EQ(Probability(dialog)->isVisible(), label);
        EXPECT_EQ(Spin(dialog)->isVisible(), label);
        return label;
    }

    // The menu's answer comes first and the click second: the click drops the menu down and comes
    // back after the choice, so a caller can check the rows and the file on its next line.
    static void AddEffect(CWallpaperEffectsDialog& dialog, int command, QStringList* texts = nullptr)
    {
        ChooseInNextMenu(command, texts);
        Click(dialog, IDC_ADD_EFFECT);
    }

    // Replaces the edit's text in one go, as a paste does.
    static void PasteProbability(CWallpaperEffectsDialog& dialog, const QString& text)
    {
        // The insert replaces the selection in one change, so pasting "150" does not pass through
        // "1" and "15" as typing does. Inserting an empty text just deletes the selection.
        QLineEdit* edit = Probability(dialog);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }
};

// The setting says "beach" and the list is called "Beach": the name is matched without regard to
// case, and the dialog reports the list's own spelling. The probabilities include both ends of the
// range, 0 and 100.
TEST_F(WallpaperEffectsDialogTest, OpensOnTheActiveListWithNamesAndProbabilities)
{
    SaveEffects("Beach", {{WallpaperEffectPixelate, 30}, {WallpaperEffectBlur, 100}, {WallpaperEffectWeave, 0}});
    SaveEffects("autumn", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "beach");
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Wallpaper effects");
    EXPECT_EQ(dialog->GetSelectedThemeListName(), "Beach");
    // Two lists were saved and three are offered: the default list, "Orvela", is there as well.
    EXPECT_EQ(Lists(*dialog)->count(), 3);
    // Type 7 is stored as "Pixelate" and listed as "Pixalization".
    EXPECT_EQ(RowTexts(*dialog), (QStringList{"Pixalization 30%", "Blur 100%", "Weave 0%"}));
    EXPECT_EQ(Rows(*dialog)->headerItem()->text(0), "Name");
    EXPECT_EQ(Rows(*dialog)->headerItem()->text(1), "Probability");
    EXPECT_EQ(Rows(*dialog)->columnWidth(1), 100);
    EXPECT_FALSE(ProbabilityShown(*dialog));
    // With no row selected there is nothing to delete or move, while adding needs no selection.
    EXPECT_FALSE(Button(*dialog, IDC_DELETE_EFFECTS)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    EXPECT_TRUE(Button(*dialog, IDC_ADD_EFFECT)->isEnabled());
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList()) << "the start-up's 0 in the edit stores nothing";
    EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{"Pixelate:30", "Blur:100", "Weave:0"}));
}

// Goes through the command ids from Blur to Weave and checks the file after each one. It relies on
// the ids being consecutive and in the order of the effect types.
TEST_F(WallpaperEffectsDialogTest, AddsEveryEffectLastWithProbability100)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 40}});
    auto dialog = Open();
    // A selected row is needed here so that the loop can check that adding at the end leaves the
    // selection alone.
    ClickRow(*dialog, 0);

    QStringList menuTexts;
    QStringList expected{"Blur:40"};
    for (int command = ID_EFFECT_BLUR; command <= ID_EFFECT_WEAVE; ++command) {
        SCOPED_TRACE(command);
        // The texts are collected on the first pass alone; otherwise the same thirteen would be
        // appended again with each command.
        AddEffect(*dialog, command, command == ID_EFFECT_BLUR ? &menuTexts : nullptr);
        // Turns the command into the effect's type, counting from 1: Blur is 0 + 1 = 1, and the
        // seventh command is 6 + 1 = 7, stored as "Pixelate".
        expected << GetEffectStoredName(command - ID_EFFECT_BLUR + 1) + ":100";
        EXPECT_EQ(Describe(LoadEffects("Beach")), expected);
        EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{0}) << "the selection stays";
    }
    // The menu has a spelling of its own: "Pixelization" here, "Pixalization" in the row and
    // "Pixelate" in the file are the same effect, so none of the three texts can stand in for
    // another.
    EXPECT_EQ(menuTexts,
              (QStringList{"Blur", "Chessboard", "Interlace", "Mirror", "Monochrome", "Negative", "Pixelization",
                           "Ripples", "Rotate RGB 1", "Rotate RGB 2", "Saturate", "Tiles", "Weave"}));
    const QStringList rows = RowTexts(*dialog);
    // One effect from the start and thirteen added. It is an ASSERT because the lines below index
    // into the rows, up to 13.
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows[1], "Blur 100%") << "the same effect twice gives two rows";
    EXPECT_EQ(rows[7], "Pixalization 100%");
    EXPECT_EQ(rows[13], "Weave 100%");
    // The selected row 0 was the last row at the start and now has others below it, so the button
    // has to be updated by adding, without a new selection.
    EXPECT_TRUE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    // The file as the engine writes it: stored words and numbers.
    QString xml;
    ASSERT_TRUE(ReadTextFile(ListFile("Beach", "Effects.xml"), xml));
    EXPECT_TRUE(xml.contains("<Type>Pixelate</Type>"));
    EXPECT_FALSE(xml.contains("Pixelization"));
}

// The same two rows are deleted once with the button and once with the key; then a single row is
// deleted to see what the edit shows for the effect that takes its place.
TEST_F(WallpaperEffectsDialogTest, DeletesTheSelectedEffectsAndShowsWhatTheRowNowHolds)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 10},
                          {WallpaperEffectMirror, 20},
                          {WallpaperEffectTiles, 30},
                          {WallpaperEffectWeave, 40}});
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "Delete key" : "Delete button");
        // Written again in each pass, since the pass before left just two effects in the file.
        SaveEffects("Beach", {{WallpaperEffectBlur, 10},
                              {WallpaperEffectMirror, 20},
                              {WallpaperEffectTiles, 30},
                              {WallpaperEffectWeave, 40}});
        auto dialog = Open();
        ClickRow(*dialog, 0);
        // Control adds to the selection, so rows 0 and 2 are chosen and row 1 between them is not.
        // Once row 0 is gone, Tiles has moved from 2 to 1; a deletion that went on with the old
        // number would take Weave instead of Tiles.
        ClickRow(*dialog, 2, Qt::ControlModifier);
        EXPECT_FALSE(ProbabilityShown(*dialog));
        if (key)
            QTest::keyClick(Rows(*dialog), Qt::Key_Delete);
        else
            Click(*dialog, IDC_DELETE_EFFECTS);
        EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{"Mirror:20", "Weave:40"}));
        EXPECT_EQ(RowTexts(*dialog), (QStringList{"Mirror 20%", "Weave 40%"}));
    }

    // One selected row that then holds another effect shows its probability.
    auto dialog = Open();
    // The list still holds Mirror:20 and Weave:40 from the last pass of the loop.
    ClickRow(*dialog, 0);
    ASSERT_TRUE(ProbabilityShown(*dialog));
    EXPECT_EQ(Probability(*dialog)->text(), "20");
    Click(*dialog, IDC_DELETE_EFFECTS);
    EXPECT_EQ(RowTexts(*dialog), QStringList{"Weave 40%"});
    // Row 0 stays selected although it now holds Weave, so the edit has to go from 20 to 40. The
    // file check below shows that the 20 of the deleted row was not written over Weave's value.
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{0});
    EXPECT_EQ(Probability(*dialog)->text(), "40");
    EXPECT_EQ(Describe(LoadEffects("Beach")), QStringList{"Weave:40"});

    Rows(*dialog)->clearSelection();
    EXPECT_FALSE(Button(*dialog, IDC_DELETE_EFFECTS)->isEnabled());
    EXPECT_FALSE(ProbabilityShown(*dialog));
}

// A move swaps the effect with its neighbour, carries its probability along and is saved at once.
TEST_F(WallpaperEffectsDialogTest, MovesTheSelectedEffectWithItsProbability)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 10}, {WallpaperEffectMirror, 20}, {WallpaperEffectTiles, 30}});
    auto dialog = Open();
    ClickRow(*dialog, 0);
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled());
    Click(*dialog, IDC_MOVE_DOWN);
    EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{"Mirror:20", "Blur:10", "Tiles:30"}));
    // The selection follows the effect and not the row number, so the next click moves Blur on
    // from row 1 to row 2.
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{1});
    EXPECT_EQ(Probability(*dialog)->text(), "10");
    Click(*dialog, IDC_MOVE_DOWN);
    EXPECT_EQ(RowTexts(*dialog), (QStringList{"Mirror 20%", "Tiles 30%", "Blur 10%"}));
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    // Two steps up take Blur from row 2 back to row 0, which restores the order saved at the
    // start.
    Click(*dialog, IDC_MOVE_UP);
    Click(*dialog, IDC_MOVE_UP);
    EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{"Blur:10", "Mirror:20", "Tiles:30"}));
    // The current item is kept apart from the selection in Qt, and the arrow keys start from it,
    // so it has to follow the move too.
    EXPECT_EQ(Rows(*dialog)->currentItem(), Rows(*dialog)->topLevelItem(0));
    ClickRow(*dialog, 1, Qt::ControlModifier);
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled()) << "several rows selected";
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
}

TEST_F(WallpaperEffectsDialogTest, ProbabilityIsStoredAsTypedWithinZeroToHundred)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 50}, {WallpaperEffectMirror, 20}});
    auto dialog = Open();
    ClickRow(*dialog, 0);
    ASSERT_TRUE(ProbabilityShown(*dialog));
    EXPECT_EQ(Probability(*dialog)->text(), "50");

    struct Case
    {
        const char* text;
        int stored; // -1: refused with the message
    };
    // In {"-1", -1} the first is the pasted text and the second the mark for a refusal. The
    // closing "7" shows that a number is taken again after refusals.
    constexpr Case kCases[] = {
        {"0", 0}, {"100", 100}, {"37", 37}, {"150", -1}, {"x", -1}, {"-1", -1}, {"", -1}, {"7", 7},
    };
    // The last number accepted. A refused text must leave it in the file and in the row: after
    // "37", both "150" and "x" still give Blur:37.
    int current = 50;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The log grows through the whole test, so each case looks just at the lines added after
        // this count.
        const int messages = int(m_env.MessageBoxLines().size());
        PasteProbability(*dialog, c.text);
        if (c.stored < 0) {
            const QStringList lines = m_env.MessageBoxLines().mid(messages);
            ASSERT_EQ(lines.size(), 1);
            // Compares the beginning alone, so that the wording may differ between kinds of
            // refused text; the check after the loop asks for the full range message at least
            // once.
            EXPECT_TRUE(lines.first().startsWith("Orvela|warning|Please enter an integer"))
                << lines.first().toStdString();
        } else {
            current = c.stored;
            EXPECT_EQ(int(m_env.MessageBoxLines().size()), messages);
        }
        EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{QStringLiteral("Blur:%1").arg(current), "Mirror:20"}));
        EXPECT_EQ(Rows(*dialog)->GetItemText(0, 1), QString::number(current) + "%");
    }
    EXPECT_TRUE(m_env.MessageBoxLines().contains(kOutOfRange));

    // Typing: every keystroke that leaves a number stores it.
    PasteProbability(*dialog, "");
    // Typed into an empty edit, this passes through "6" before it reaches "64"; both are within
    // the range.
    QTest::keyClicks(Probability(*dialog), "64");
    EXPECT_EQ(Describe(LoadEffects("Beach")).first(), "Blur:64");

    // The arrows step within the range.
    PasteProbability(*dialog, "99");
    // From 99 the first step reaches 100 and the second one stays there instead of going to 101 or
    // round to 0.
    Spin(*dialog)->Step(+1);
    EXPECT_EQ(Describe(LoadEffects("Beach")).first(), "Blur:100");
    Spin(*dialog)->Step(+1);
    EXPECT_EQ(Probability(*dialog)->text(), "100");
    EXPECT_EQ(Describe(LoadEffects("Beach")).first(), "Blur:100");
    PasteProbability(*dialog, "0");
    // At the lower end a step down stays at 0.
    Spin(*dialog)->Step(-1);
    EXPECT_EQ(Describe(LoadEffects("Beach")).first(), "Blur:0");
    // The Up key in the edit does the work of the upper arrow: 0 becomes 1, and it is stored.
    QTest::keyClick(Probability(*dialog), Qt::Key_Up);
    EXPECT_EQ(Describe(LoadEffects("Beach")).first(), "Blur:1");

    // Another row shows its own value.
    ClickRow(*dialog, 1);
    EXPECT_EQ(Probability(*dialog)->text(), "20");
}

// The counterpart of the pasted "150": here the number grows digit by digit, so there are valid
// values on the way to the refused one.
TEST_F(WallpaperEffectsDialogTest, TypingAnOutOfRangeNumberLeavesTheStoredProbabilityAsItWas)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 50}, {WallpaperEffectMirror, 20}});
    auto dialog = Open();
    ClickRow(*dialog, 0);
    ASSERT_EQ(Probability(*dialog)->text(), "50");
    QLineEdit* edit = Probability(*dialog);
    edit->setFocus();
    edit->selectAll();
    // "1" and "15" are numbers on the way to "150", which is refused.
    QTest::keyClicks(edit, "150");
    const QStringList lines = m_env.MessageBoxLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), kOutOfRange);
    // Not 15, the last number that was within the range, but the 50 from before the typing has to
    // be in the file and in the row.
    EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{"Blur:50", "Mirror:20"}));
    EXPECT_EQ(Rows(*dialog)->GetItemText(0, 1), "50%");

    // Corrected by the user (the message left the text selected), the new
    // number is stored.
    QTest::keyClicks(edit, "15");
    // The first digit replaces the selected "150". Were the text not selected, the digits would be
    // added to it and refused again.
    EXPECT_EQ(Describe(LoadEffects("Beach")).first(), "Blur:15");
}

TEST_F(WallpaperEffectsDialogTest, SwitchingListsKeepsTheRowAndShowsItsProbability)
{
    SaveEffects("Beach", {{WallpaperEffectBlur, 10}, {WallpaperEffectMirror, 20}});
    SaveEffects("Forest", {{WallpaperEffectTiles, 70}, {WallpaperEffectWeave, 80}, {WallpaperEffectNegative, 90}});
    SaveEffects("Orvela", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    ClickRow(*dialog, 1);
    EXPECT_EQ(Probability(*dialog)->text(), "20");
    ChooseList(*dialog, "Forest");
    EXPECT_EQ(RowTexts(*dialog), (QStringList{"Tiles 70%", "Weave 80%", "Negative 90%"}));
    // It is the row number that is kept, not the effect: row 1 is Mirror with 20 in Beach and
    // Weave with 80 in Forest.
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{1});
    EXPECT_EQ(Probability(*dialog)->text(), "80");
    // Row 1 was the last one in Beach and is the middle one of three in Forest.
    EXPECT_TRUE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    // An empty list has no row 1, so the selection is lost and the probability controls have to
    // hide.
    ChooseList(*dialog, "Orvela");
    EXPECT_EQ(RowTexts(*dialog), QStringList());
    EXPECT_FALSE(ProbabilityShown(*dialog));
}

TEST_F(WallpaperEffectsDialogTest, OnlyChangesToTheActiveListMarkIt)
{
    SaveEffects("Beach", {{WallpaperEffectBlur, 10}});
    SaveEffects("Orvela", {{WallpaperEffectMirror, 20}});
    // Two things are called active. The engine's active list, set here, decides whether an edit
    // marks the dialog; the setting on the next line just chooses the list the dialog starts on.
    // They differ here, so editing Beach must leave the mark off.
    ASSERT_TRUE(m_engineState.Wallpapers().SetActiveThemeList("Orvela", false));
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    ASSERT_EQ(dialog->GetSelectedThemeListName(), "Beach");
    AddEffect(*dialog, ID_EFFECT_NEGATIVE);
    ClickRow(*dialog, 0);
    PasteProbability(*dialog, "55");
    EXPECT_EQ(Describe(LoadEffects("Beach")), (QStringList{"Blur:55", "Negative:100"}));
    EXPECT_FALSE(dialog->ActiveListEdited());

    // Showing a row's value in the edit stores it again, as typing does.
    ChooseList(*dialog, "Orvela");
    // Row 0 stays selected across the switch, so the edit is filled with Mirror's value. That
    // alone sets the mark checked next, although the number in the file stays 20.
    EXPECT_EQ(Probability(*dialog)->text(), "20");
    EXPECT_TRUE(dialog->ActiveListEdited());
    EXPECT_EQ(Describe(LoadEffects("Orvela")), QStringList{"Mirror:20"});
    ChooseList(*dialog, "Beach");
    EXPECT_TRUE(dialog->ActiveListEdited()) << "stays set";
}

TEST_F(WallpaperEffectsDialogTest, FailedSaveIsReportedAndTheRowsKeepTheChange)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    ASSERT_TRUE(m_engineState.Wallpapers().SetActiveThemeList("Beach", false));
    // A folder with the file's name stands in the way, so saving the effects has to fail.
    ASSERT_TRUE(QDir().mkpath(ListFile("Beach", "Effects.xml")));
    auto dialog = Open();
    AddEffect(*dialog, ID_EFFECT_CHESSBOARD);
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{kSaveFailed});
    // The new row stays although the file could not be written, and the list counts as edited as
    // well.
    EXPECT_EQ(RowTexts(*dialog), QStringList{"Chessboard 100%"});
    EXPECT_TRUE(dialog->ActiveListEdited());
    EXPECT_TRUE(QFileInfo(ListFile("Beach", "Effects.xml")).isDir());
}

TEST_F(WallpaperEffectsDialogTest, EnterChecksTheProbabilityBeforeClosing)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 10}});
    auto dialog = Open();
    ClickRow(*dialog, 0);
    PasteProbability(*dialog, "250");
    // Counted after the paste, which already brought a message of its own, so that the check below
    // sees just the one caused by Return.
    const int messages = int(m_env.MessageBoxLines().size());
    QTest::keyClick(Probability(*dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "a bad number keeps the dialog open";
    EXPECT_EQ(m_env.MessageBoxLines().mid(messages), QStringList{kOutOfRange});
    EXPECT_EQ(Describe(LoadEffects("Beach")), QStringList{"Blur:10"});

    PasteProbability(*dialog, "25");
    QTest::keyClick(Probability(*dialog), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(Describe(LoadEffects("Beach")), QStringList{"Blur:25"});

    // A dialog that has ended is hidden, so each way of ending needs a new one. Escape and the
    // button with id 2 both give IDCANCEL, while Return above gave IDOK.
    auto second = Open();
    QTest::keyClick(Rows(*second), Qt::Key_Escape);
    EXPECT_EQ(second->result(), IDCANCEL);
    auto third = Open();
    Click(*third, 2);
    EXPECT_EQ(third->result(), IDCANCEL);
}

TEST_F(WallpaperEffectsDialogTest, HelpOpensTheTopicOfTheDialog)
{
    // Sends the dialog's help requests to ShowHelp, whose calls end up in the fake viewer, where
    // the context number can be read back.
    ResourceDialog::SetHelpHook([](int context) { ShowHelp(context); });
    auto dialog = Open();
    Click(*dialog, IDC_HELP_BUTTON);
    QTest::keyClick(Rows(*dialog), Qt::Key_F1);
    // One call from the button and one from F1 pressed in the list; both must name the same topic.
    const QList<FakeHelpViewer::Call> calls = m_help->Calls();
    ASSERT_EQ(calls.size(), 2);
    for (const FakeHelpViewer::Call& call : calls)
        EXPECT_EQ(call.context, IDD_WALLPAPER_EFFECTS);
}

TEST_F(WallpaperEffectsDialogTest, GrowsFromItsInitialSizeWithItsControlsAnchored)
{
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectBlur, 10}});
    auto dialog = Open();
    const QSize initial = dialog->size();
    EXPECT_EQ(dialog->minimumSize(), initial);
    // Asks for 40 pixels less each way; the minimum size, equal to the initial size, has to hold
    // it back.
    ResizeWindow(dialog.get(), initial - QSize(40, 40));
    EXPECT_EQ(dialog->size(), initial);

    const int ids[] = {IDC_EDITED_THEME_LIST, IDC_EFFECT_LIST_GROUP, IDC_EFFECT_LIST, IDC_ADD_EFFECT,
                       IDC_DELETE_EFFECTS,    IDC_MOVE_UP,           IDC_MOVE_DOWN,   IDC_PROBABILITY_LABEL,
                       IDC_PROBABILITY,       IDC_PROBABILITY_SPIN,  IDC_HELP_BUTTON, IDCANCEL};
    QMap<int, QRect> before;
    for (int id : ids)
        before[id] = dialog->Item(id)->geometry();
    // Width and height grow by different amounts, so that a control anchored to the wrong side
    // shows up in the numbers.
    const QSize delta(100, 60);
    ResizeWindow(dialog.get(), initial + delta);
    // adjusted with two zeros keeps the top left corner and moves the bottom right one, so the
    // control grows, here in width alone. translated, used for the buttons below, moves a control
    // and keeps its size.
    EXPECT_EQ(dialog->Item(IDC_EDITED_THEME_LIST)->geometry(),
              before[IDC_EDITED_THEME_LIST].adjusted(0, 0, delta.width(), 0));
    for (int id : {IDC_EFFECT_LIST_GROUP, IDC_EFFECT_LIST})
        EXPECT_EQ(dialog->Item(id)->geometry(), before[id].adjusted(0, 0, delta.width(), delta.height())) << id;
    for (int id : {IDC_ADD_EFFECT, IDC_DELETE_EFFECTS, IDC_MOVE_UP, IDC_MOVE_DOWN, IDC_PROBABILITY_LABEL,
                   IDC_PROBABILITY, IDC_PROBABILITY_SPIN})
        EXPECT_EQ(dialog->Item(id)->geometry(), before[id].translated(0, delta.height())) << id;
    // The cast makes both elements int, as a braced list in a range loop needs one common type.
    for (int id : {IDC_HELP_BUTTON, int(IDCANCEL)})
        EXPECT_EQ(dialog->Item(id)->geometry(), before[id].translated(delta.width(), delta.height())) << id;
    EXPECT_EQ(Rows(*dialog)->columnWidth(1), 100);
    // The probability column keeps its 100 pixels and the name column takes the rest of the width.
    EXPECT_EQ(Rows(*dialog)->columnWidth(0), Rows(*dialog)->maximumViewportSize().width() - 100);
}

TEST_F(WallpaperEffectsDialogTest, HookReportsWhetherTheActiveListWasEdited)
{
    SaveEffects("Beach", {});
    SaveEffects("Orvela", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Orvela");
    ASSERT_TRUE(m_engineState.Wallpapers().SetActiveThemeList("Orvela", false));
    for (const char* list : {"Beach", "Orvela"}) {
        SCOPED_TRACE(list);
        const QString name = list;
        // RunWallpaperEffectsDialog returns when the dialog is closed, so the whole session is
        // registered before the call. The static_cast below relies on this finder, which returns
        // null for a modal widget of another class.
        WhenShown([] { return qobject_cast<CWallpaperEffectsDialog*>(QApplication::activeModalWidget()); },
                  [name](QWidget* widget) {
                      auto* dialog = static_cast<CWallpaperEffectsDialog*>(widget);
                      ChooseList(*dialog, name);
                      AddEffect(*dialog, ID_EFFECT_INTERLACE);
                      // Ends the session; without it the hook would not return.
                      Click(*dialog, 2);
                  });
        // Adding an effect to Beach is saved but reported as false, because Orvela is the engine's
        // active list.
        EXPECT_EQ(RunWallpaperEffectsDialog(m_engineState, nullptr), name == "Orvela");
        EXPECT_EQ(Describe(LoadEffects(name)), QStringList{"Interlace:100"});
    }
}

TEST_F(WallpaperEffectsDialogTest, FrenchTextsComeFromTheFrenchResources)
{
    // Loaded before the dialog is opened, so that its title, its column header and the effect
    // names are all taken from the French texts.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    SaveEffects("Beach", {{WallpaperEffectPixelate, 30}});
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Effets de fond d'écran"));
    EXPECT_EQ(RowTexts(*dialog), QStringList{"Pixellisation 30%"});
    EXPECT_EQ(Rows(*dialog)->headerItem()->text(1), QString::fromUtf8("Probabilité"));
}

} // namespace
