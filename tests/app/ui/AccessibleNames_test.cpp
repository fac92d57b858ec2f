// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// What a screen reader finds in every page and dialog of the main program,
// in English and in French: each control the user reaches with the keyboard
// has a name of its own (its label, or what its picture means), never only
// the value it shows, as walked through Qt's accessibility tree.
#include <functional>
#include <memory>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperImagesDialog.h"
#include "app/dialogs/wallpaper/WallpaperLayoutDialog.h"
#include "app/frame/FrameIds.h"
#include "tests/app/ui/AllWindows.h"
#include "tests/app/ui/PagesFixture.h"
#include "tests/support/TestWait.h"

namespace {

using namespace pages_test;

// Every focusable control below `node` whose name is missing or merely its
// value, described as "<id> <class>: <fault>".
void CollectUnnamed(QAccessibleInterface* node, QStringList& faults)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        auto* widget = qobject_cast<QWidget*>(child->object());
        if (!widget || widget->isWindow())
            continue;
        if (child->state().focusable) {
            const QString name = child->text(QAccessible::Name).trimmed();
            const QString value = child->text(QAccessible::Value).trimmed();
            const QString which = QStringLiteral("%1 %2 (parent %3)")
                                      .arg(widget->objectName(), widget->metaObject()->className(),
                                           widget->parentWidget() ? widget->parentWidget()->objectName() : QString());
            if (name.isEmpty())
                faults << which + ": no name";
            // (A list view reports its given name as its value too.)
            else if (!value.isEmpty() && name == value && widget->accessibleName() != name)
                faults << which + ": named only by its value \"" + value + "\"";
        }
        CollectUnnamed(child, faults);
    }
}

class AccessibleNamesTest : public PagesTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(AccessibleNamesTest, EveryFocusableControlOfEveryWindowHasANameOfItsOwn)
{
    QDir().mkpath(m_images);
    MakeList(QStringLiteral("Orvela"), {MakeImage("a.png", qRgb(10, 20, 30))});
    CMainFrame& frame = StartFrame();
    if (QString(GetParam()) == "french") {
        ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    }
    ASSERT_EQ(FrenchResourcesInForce(), QString(GetParam()) == "french");

    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.what);
        const std::unique_ptr<QWidget> widget = window.make(frame);
        widget->show();
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(widget.get());
        ASSERT_TRUE(root);
        QStringList faults;
        CollectUnnamed(root, faults);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        widget->hide();
    }

    // The main window's own view, with its tabs.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(m_view);
    ASSERT_TRUE(view);
    QStringList faults;
    CollectUnnamed(view, faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AccessibleNamesTest, ::testing::Values("english", "french"));

TEST_F(PagesTest, DropDownListsAreNamedByTheirLabelAndValuedByTheirChoice)
{
    StartFrame();
    CWallpaperLayoutDialog dialog(m_frame->State(), nullptr, m_frame.get());
    dialog.show();
    auto* style = dialog.Item<QComboBox>(IDC_STYLE);
    ASSERT_TRUE(style);
    ASSERT_GT(style->count(), 1);
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(style);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), "Update style");
    EXPECT_EQ(combo->text(QAccessible::Value), style->currentText());
    style->setCurrentIndex(style->currentIndex() == 0 ? 1 : 0);
    EXPECT_EQ(combo->text(QAccessible::Name), "Update style");
    EXPECT_EQ(combo->text(QAccessible::Value), style->currentText());
    // Its list is a child, and it drops down through its action.
    ASSERT_GE(combo->childCount(), 1);
    EXPECT_EQ(combo->child(0)->object(), style->view());
    ASSERT_TRUE(combo->actionInterface());
    combo->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EVENTUALLY(style->view()->isVisible(), kWaitMs);
    style->hidePopup();

    // An icon-only button is named and tipped by what it does.
    CWallpaperImagesDialog images(m_frame->State(), nullptr, m_frame.get());
    images.show();
    QWidget* up = images.Item(IDC_MOVE_UP);
    ASSERT_TRUE(up);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(up)->text(QAccessible::Name), "Move up");
    EXPECT_EQ(up->toolTip(), "Move up");
}

} // namespace
