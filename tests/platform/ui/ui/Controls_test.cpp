// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "UiSampleResourceIds.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResourceDialog.h"

namespace {

// Checks the custom controls and combo helpers inside dialogs built from resource templates, which
// is why the fixture loads the resources first. Each test creates a ResourceDialog, and most fetch
// a control from it by id, act on it and read its state back. Menus and palettes hold up the click
// that opens them, so the tests queue a zero-delay timer beforehand, and its callback runs while
// the popup is open. Signal spies count notifications, including the cases where none may be sent.
class ControlsTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(InitResources(QStringLiteral("UiSample"))); }
};

// Closes the popup menu that opens next, choosing the action with that text
// (or none).
void ChooseInNextPopup(const QString& text)
{
    // Call this before the click: the timer fires from the event loop that runs while the menu is
    // open. The text is captured by value because this function has returned by then.
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                break;
            }
        }
        // The menu is closed whether or not an item matched, so that the waiting click can return.
        // An empty text matches none of the items and so stands for a menu dismissed without a
        // choice.
        menu->close();
    });
}

TEST_F(ControlsTest, MenuButtonDropsItsMenuOnAClickAndReportsTheChoice)
{
    ResourceDialog dialog(IDD_CONTROLS);
    dialog.show();
    auto* button = dialog.Item<MenuButton>(IDC_LISTS_MENU);
    ASSERT_TRUE(button);
    QMenu menu;
    // The number stored as the action's data is what the button reports: choosing "Delete" gives
    // 2067 both from MenuResult() and in the signal.
    menu.addAction(QStringLiteral("New"))->setData(2066);
    menu.addAction(QStringLiteral("Delete"))->setData(2067);
    button->SetMenu(&menu);
    QSignalSpy chosen(button, &MenuButton::menuChosen);

    ChooseInNextPopup(QStringLiteral("Delete"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->MenuResult(), 2067);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), 2067);

    ChooseInNextPopup(QString()); // closed without a choice
    QTest::mouseClick(button, Qt::LeftButton);
    // A dismissed menu resets the result to 0, so the earlier 2067 does not linger, and the signal
    // count stays at 1.
    EXPECT_EQ(button->MenuResult(), 0);
    EXPECT_EQ(chosen.size(), 1);
}

TEST_F(ControlsTest, ColorButtonPaletteChoice)
{
    ResourceDialog dialog(IDD_CONTROLS);
    dialog.show();
    auto* button = dialog.Item<ColorButton>(IDC_COLOR);
    ASSERT_TRUE(button);
    // Starting from black makes the red chosen below a real change, which is what colorChanged
    // reports.
    button->SetColor(Qt::black);
    QSignalSpy changed(button, &ColorButton::colorChanged);
    // The palette is modal, so the click below does not return until it closes. This callback has
    // to be queued first.
    QTimer::singleShot(0, [] {
        QWidget* palette = QApplication::activeModalWidget();
        ASSERT_TRUE(palette);
        // Swatches are found by object name, which is the colour in lower case, while the
        // accessible name has it in upper case.
        auto* swatch = palette->findChild<QToolButton*>(QStringLiteral("#ff0000"));
        ASSERT_TRUE(swatch);
        EXPECT_EQ(swatch->accessibleName(), QStringLiteral("#FF0000"));
        swatch->click();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->Color(), QColor(255, 0, 0));
    ASSERT_EQ(changed.size(), 1);
    button->ChooseColor(QColor(255, 0, 0)); // the same colour: no change reported
    EXPECT_EQ(changed.size(), 1);
    // The palette offers "Other..." for the full chooser.
    QTimer::singleShot(0, [] {
        QWidget* palette = QApplication::activeModalWidget();
        ASSERT_TRUE(palette);
        auto* other = palette->findChild<QToolButton*>(QStringLiteral("other"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->text(), QStringLiteral("Other..."));
        // Closing the palette without a choice ends its modal loop and lets the second click
        // return.
        palette->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(ControlsTest, TemplatePictureListTextsAndStates)
{
    ResourceDialog dialog(IDD_CONTROLS);
    auto* picture = dialog.Item<PreviewPicture>(IDC_PICTURE);
    ASSERT_TRUE(picture);
    // This picture comes from the dialog template, since nothing has been set yet.
    EXPECT_EQ(picture->Picture().size(), QSize(16, 16));
    picture->SetPicture(QImage(40, 30, QImage::Format_RGB32));
    EXPECT_EQ(picture->Picture().size(), QSize(40, 30));
    picture->Clear();
    EXPECT_FALSE(picture->HasPicture());

    EXPECT_EQ(dialog.Item<QLabel>(IDC_CAPTION_TEXT)->text(), QStringLiteral("Tom & Jerry"));
    EXPECT_FALSE(dialog.Item(IDC_GO)->isEnabled());

    auto* list = dialog.Item<ReportListView>(IDC_CHECK_LIST);
    ASSERT_TRUE(list);
    list->InsertColumn(0, QStringLiteral("Name"), 80);
    list->InsertColumn(1, QStringLiteral("Path"), 120);
    list->SetImageList({QIcon(QPixmap(16, 16)), QIcon(QPixmap(16, 16))});
    QSignalSpy checks(list, &ReportListView::itemCheckChanged);
    // InsertItem returns the row actually used. "b" goes to row 0, "a" then takes row 0 and pushes
    // "b" to 1, and 99 lies past the end, so "c" is appended as row 2.
    EXPECT_EQ(list->InsertItem(0, QStringLiteral("b"), 1), 0);
    EXPECT_EQ(list->InsertItem(0, QStringLiteral("a"), 0), 0);
    EXPECT_EQ(list->InsertItem(99, QStringLiteral("c")), 2);
    EXPECT_TRUE(list->SetItemText(2, 1, QStringLiteral("/pictures/c.jpg")));
    // Only columns 0 and 1 exist, so writing to column 5 is refused with false.
    EXPECT_FALSE(list->SetItemText(2, 5, QStringLiteral("x")));
    list->SetItemData(1, 42);
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("b"));
    EXPECT_EQ(list->GetItemData(1), 42);
    EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("/pictures/c.jpg"));
    list->SetCheck(0, true); // by code: no notification
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_TRUE(checks.isEmpty());
    // Changing the item directly bypasses SetCheck, so this change is reported, with the row and
    // the new state.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked); // as a click does
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.first(), (QList<QVariant>{1, true}));
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    list->SelectItem(2);
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // The selection stays with the item, not the row number: "c" was selected at row 2 and moves
    // to row 1 when "b" is removed.
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
}

TEST_F(ControlsTest, TextMnemonicFocusesTheNextControl)
{
    ResourceDialog dialog(IDD_SAMPLE_SETTINGS);
    QLabel* seconds = nullptr;
    // The label is searched for by its text, with the ampersand that marks the mnemonic still in
    // it.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("&Seconds"))
            seconds = label;
    }
    ASSERT_TRUE(seconds);
    // Qt moves the focus to a label's buddy when its mnemonic is pressed, so the buddy decides
    // where the shortcut leads.
    EXPECT_EQ(seconds->buddy(), dialog.Item(IDC_NAME));
}

} // namespace

namespace {

// A page inside a window: Escape does not close it.
TEST_F(ControlsTest, EmbeddedPageIgnoresEscape)
{
    QWidget window;
    auto* page = new ResourceDialog(IDD_CONTROLS, &window);
    // Qt::Widget turns the dialog into an ordinary child of the window. Changing window flags
    // hides a widget, so this comes before show().
    page->setWindowFlags(Qt::Widget);
    window.show();
    page->show();
    // A plain QDialog would close on this key. The window was shown first because isVisible() is
    // true only when the parents are visible too.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
}

} // namespace

namespace {

// A sorted combo keeps its items in order without regard to case; the
// select-string search finds a case-insensitive prefix.
TEST_F(ControlsTest, SortedComboAndPrefixSearch)
{
    ResourceDialog dialog(IDD_SAMPLE_SETTINGS);
    auto* combo = dialog.Item<QComboBox>(IDC_CHOICES);
    ASSERT_TRUE(combo);
    // The names arrive out of order and in mixed case. A case-sensitive sort would give Autumn,
    // Orvela, beach, city, so the order expected below tells the two apart.
    for (const char* name : {"Orvela", "beach", "Autumn", "city"})
        AddComboString(combo, QString::fromLatin1(name));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    EXPECT_EQ(items, (QStringList{"Autumn", "beach", "city", "Orvela"}));
    EXPECT_EQ(FindComboPrefix(combo, QStringLiteral("BEA")), 1);
    EXPECT_EQ(FindComboPrefix(combo, QStringLiteral("x")), -1);
    QString text = QStringLiteral("orv");
    // With false the exchange goes from the variable to the control: "orv" matches the start of
    // "Orvela" and selects index 3.
    DataExchange load(&dialog, false);
    load.ComboText(IDC_CHOICES, text);
    EXPECT_EQ(combo->currentIndex(), 3);
}

} // namespace
