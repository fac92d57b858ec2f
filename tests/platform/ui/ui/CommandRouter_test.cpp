// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "UiSampleResourceIds.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandRouter.h"

namespace {

// Drives a CommandRouter through real Qt menus and checks which handlers run, when they run and
// what the menu items then show. FindItem locates an item by command id, and the tests open menus
// by emitting aboutToShow, choose items with trigger() and let deferred work run with
// processEvents(). Handlers write to locals captured by reference, and the assertions read those
// locals back. The fixture loads the resources before each test and returns to English afterwards,
// and each test has a router of its own.
QAction* FindItem(QMenu* menu, int id)
{
    // The search is depth first in menu order: an item is compared before its submenu is entered,
    // and the first match wins. An id found at no depth gives nullptr.
    for (QAction* action : menu->actions()) {
        if (CommandRouter::CommandId(action) == id)
            return action;
        if (action->menu()) {
            if (QAction* found = FindItem(action->menu(), id))
                return found;
        }
    }
    return nullptr;
}

class RouterTest : public ::testing::Test
{
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to build
    // menus without its resources.
    void SetUp() override { ASSERT_TRUE(InitResources(QStringLiteral("UiSample"))); }
    // The loaded language outlives a single test, and one test below switches to French. Resetting
    // here keeps the English texts expected elsewhere independent of the order of the tests.
    void TearDown() override { UseEnglishResources(); }
};

TEST_F(RouterTest, UpdateHandlersRunWhenAMenuOpens)
{
    QMainWindow window;
    CommandRouter router;
    int language = 1;
    bool exitAllowed = false;
    // Both language handlers compare the same variable, so one item at most is checked: with
    // language at 1, English gets true and French false.
    router.On(
        ID_LANGUAGE_ENGLISH, [&] { language = 1; }, [&](CommandUI& ui) { ui.SetCheck(language == 1); });
    router.On(
        ID_LANGUAGE_FRENCH, [&] { language = 2; }, [&](CommandUI& ui) { ui.SetCheck(language == 2); });
    router.On(
        ID_APP_EXIT, [] {},
        [&](CommandUI& ui) {
            ui.Enable(exitAllowed);
            ui.SetText(QStringLiteral("Leave"));
        });
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(IDR_MAIN_MENU));
    // The lookup goes by position: the first entry of the bar is taken as the file menu, and that
    // menu's first entry must hold the language submenu. Reordering the menu resource breaks this
    // test.
    QMenu* file = window.menuBar()->actions().first()->menu();
    QMenu* languageMenu = file->actions().first()->menu();
    ASSERT_TRUE(languageMenu);

    // QMenu emits aboutToShow just before it appears, so emitting it by hand runs the update
    // handlers without a popup on screen. The submenu and its parent are opened separately, each
    // before its own items are checked.
    emit languageMenu->aboutToShow();
    EXPECT_TRUE(FindItem(languageMenu, ID_LANGUAGE_ENGLISH)->isChecked());
    EXPECT_FALSE(FindItem(languageMenu, ID_LANGUAGE_FRENCH)->isChecked());
    emit file->aboutToShow();
    EXPECT_FALSE(FindItem(file, ID_APP_EXIT)->isEnabled());
    EXPECT_EQ(FindItem(file, ID_APP_EXIT)->text(), QStringLiteral("Leave"));

    // The trigger only sets language to 2. The check marks are read after another aboutToShow,
    // because the update handlers work them out when the menu opens.
    FindItem(languageMenu, ID_LANGUAGE_FRENCH)->trigger();
    EXPECT_EQ(language, 2);
    emit languageMenu->aboutToShow();
    EXPECT_FALSE(FindItem(languageMenu, ID_LANGUAGE_ENGLISH)->isChecked());
    EXPECT_TRUE(FindItem(languageMenu, ID_LANGUAGE_FRENCH)->isChecked());
    EXPECT_EQ(FindItem(languageMenu, ID_LANGUAGE_ENGLISH)->statusTip(), QStringLiteral("Show the program in English"));
}

TEST_F(RouterTest, DisabledCommandDoesNotRunFromAnyRoute)
{
    CommandRouter router;
    int runs = 0;
    bool enabled = false;
    router.On(
        32019, [&] { ++runs; }, [&](CommandUI& ui) { ui.Enable(enabled); });
    // The update handler is consulted before the command runs: with enabled false, Execute returns
    // false and runs stays 0.
    EXPECT_FALSE(router.Execute(32019));
    // QAction::trigger() does nothing on a disabled action. Without this line the next call would
    // never reach the router, and the test would not show that the router itself refuses.
    router.Action(32019)->setEnabled(true); // a stale menu state does not matter
    router.Action(32019)->trigger();
    EXPECT_EQ(runs, 0);
    enabled = true;
    // Only the captured flag has changed, so Execute must ask the update handler afresh on each
    // call instead of keeping the earlier refusal.
    EXPECT_TRUE(router.Execute(32019));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(router.Execute(40000)) << "no handler";
}

// A command that opens a modal dialog, chosen from a menu, runs after the
// menu's call has returned (the caller, a screen reader's press among
// them, is answered at once); called directly it runs at once.
TEST_F(RouterTest, AModalCommandChosenFromAMenuRunsAfterTheCallReturns)
{
    CommandRouter router;
    int runs = 0;
    bool enabled = true;
    router.OnModal(
        32019, [&] { ++runs; }, [&](CommandUI& ui) { ui.Enable(enabled); });
    // Choosing the item only queues the command, so runs is still 0 here and becomes 1 once events
    // are processed. Execute below needs no event loop and raises it to 2 before it returns.
    router.Action(32019)->trigger();
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(router.Execute(32019));
    EXPECT_EQ(runs, 2);
    // Disabled by the time it would run: it does not.
    router.Action(32019)->trigger();
    // The command was chosen while enabled was still true, so only a second check at the moment of
    // running can stop it. The count stays at 2.
    enabled = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

TEST_F(RouterTest, PostedCommandRunsOnceAfterTheEventsAlreadyQueued)
{
    CommandRouter router;
    QList<QString> order;
    router.On(ID_SHOW_MAIN_WINDOW, [&] { order.append(QStringLiteral("command")); });
    // This event is queued before the command is posted, so the recorded order shows whether the
    // command waits its turn.
    QMetaObject::invokeMethod(
        qApp, [&] { order.append(QStringLiteral("earlier event")); }, Qt::QueuedConnection);
    router.PostCommand(ID_SHOW_MAIN_WINDOW);
    EXPECT_TRUE(order.isEmpty());
    QCoreApplication::processEvents();
    // The second pass gives a command that needs one more round its chance, and would also bring
    // out a repeated run: the exact comparison below fails if "command" is appended twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("earlier event"), QStringLiteral("command")}));
}

TEST_F(RouterTest, MenusShareOneActionPerCommandAndRangesReachTheirHandler)
{
    QMainWindow window;
    CommandRouter router;
    QList<int> ran;
    router.On(ID_APP_EXIT, [&] { ran.append(ID_APP_EXIT); });
    router.On(ID_HELP_CONTENTS, [&] { ran.append(ID_HELP_CONTENTS); });
    // One handler serves every id from 36001 to 36500 and receives the id that was chosen. The
    // shared update handler tells the items apart by ui.Id(), so only 36002 is checked.
    router.OnRange(
        36001, 36500, [&](int id) { ran.append(id); }, [](CommandUI& ui) { ui.SetCheck(ui.Id() == 36002); });
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(IDR_MAIN_MENU));
    QMenu* tray = router.BuildContextMenu(IDR_TRAY_MENU, 0, &window);
    ASSERT_TRUE(tray);
    QMenu* file = window.menuBar()->actions().first()->menu();

    // Same text: the very same action.
    EXPECT_EQ(FindItem(tray, ID_APP_EXIT), FindItem(file, ID_APP_EXIT));
    EXPECT_EQ(FindItem(tray, ID_APP_EXIT), router.Action(ID_APP_EXIT));
    // Another text for the same command: its own action, same handler.
    QAction* trayHelp = FindItem(tray, ID_HELP_CONTENTS);
    // An action is shared only while the text matches too. The tray says "Help" and the menu bar
    // "Contents\tF1", so the tray gets a second action, while Action() still returns the one from
    // the bar.
    EXPECT_NE(trayHelp, router.Action(ID_HELP_CONTENTS));
    EXPECT_EQ(trayHelp->text(), QStringLiteral("Help"));
    EXPECT_EQ(router.Action(ID_HELP_CONTENTS)->text(), QStringLiteral("Contents\tF1"));
    trayHelp->trigger();
    // Default item of the tray menu.
    ASSERT_TRUE(tray->defaultAction());
    EXPECT_EQ(CommandRouter::CommandId(tray->defaultAction()), ID_SHOW_MAIN_WINDOW);
    EXPECT_EQ(tray->defaultAction()->statusTip(), QStringLiteral("Show main window"));

    // A dynamic submenu filled when it opens.
    QObject::connect(&router, &CommandRouter::initMenuPopup, [&](QMenu* menu) {
        // The signal arrives for other menus as well, so the first command id is used to pick out
        // the one submenu to fill.
        if (CommandRouter::FirstCommandId(menu) != ID_MANAGE_WALLPAPER_THEME_LISTS)
            return;
        // actions() returns a list by value, so removing items does not disturb the loop. Dropping
        // the ids from 36001 up keeps a second opening from listing them twice.
        for (QAction* a : menu->actions()) {
            if (CommandRouter::CommandId(a) >= 36001)
                menu->removeAction(a);
        }
        router.AddMenuItem(menu, 36001, QStringLiteral("Holiday"));
        router.AddMenuItem(menu, 36002, QStringLiteral("Beach"));
    });
    // The cast gives null when the action's parent is not a menu. The loop below then looks for
    // the tray submenu whose first command is 32066, and a match replaces this starting value.
    QMenu* lists = qobject_cast<QMenu*>(FindItem(tray, ID_MANAGE_WALLPAPER_THEME_LISTS)->parent());
    for (QAction* a : tray->actions()) {
        if (a->menu() && CommandRouter::FirstCommandId(a->menu()) == 32066)
            lists = a->menu();
    }
    ASSERT_TRUE(lists);
    // Opening fills the submenu through the lambda above first and runs the update handlers
    // afterwards. In the other order the new item 36002 would not yet be checked.
    emit lists->aboutToShow();
    ASSERT_TRUE(FindItem(lists, 36002));
    EXPECT_TRUE(FindItem(lists, 36002)->isChecked());
    EXPECT_FALSE(FindItem(lists, 36001)->isChecked());
    FindItem(lists, 36002)->trigger();
    // The help entry comes from the trigger on the tray item above. The exit handler is registered
    // but never triggered, so its id must not appear.
    EXPECT_EQ(ran, (QList<int>{ID_HELP_CONTENTS, 36002}));
}

TEST_F(RouterTest, FrenchModuleRenamesTheMenuAndBack)
{
    QMainWindow window;
    CommandRouter router;
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(IDR_MAIN_MENU));
    EXPECT_EQ(router.Action(ID_APP_EXIT)->text(), QStringLiteral("E&xit"));
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(UISAMPLE_FRENCH_RCC)));
    // LoadResMenu reads the menu in the language loaded at that moment, so the bar is built again
    // after each switch.
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(IDR_MAIN_MENU));
    // Finding the French title in first place also shows that the rebuild replaced the English
    // entries and did not append to them.
    EXPECT_EQ(window.menuBar()->actions().first()->text(), QStringLiteral("&Fichier"));
    EXPECT_EQ(router.Action(ID_APP_EXIT)->text(), QStringLiteral("&Quitter"));
    EXPECT_EQ(LoadResString(ID_LANGUAGE_ENGLISH), QStringLiteral("Afficher le programme en anglais"));
    UseEnglishResources();
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(IDR_MAIN_MENU));
    EXPECT_EQ(router.Action(ID_APP_EXIT)->text(), QStringLiteral("E&xit"));
}

} // namespace

namespace {

// Filling a dynamic submenu again and again renames its actions instead of
// piling up new ones.
TEST_F(RouterTest, RefilledSubmenuReusesItsActions)
{
    CommandRouter router;
    QMenu bar;
    QMenu tray;
    router.AddMenuItem(&bar, 36001, QStringLiteral("Holiday"));
    router.AddMenuItem(&tray, 36001, QStringLiteral("Holiday"));
    // Equal id and equal text give one action, shared by both menus.
    EXPECT_EQ(bar.actions().first(), tray.actions().first());
    // "Beach" cannot rename the shared action, because the bar still shows "Holiday", so the tray
    // needs a second one. "City" and "Autumn" can then rename that second action.
    for (const char* name : {"Beach", "City", "Autumn"}) {
        tray.clear();
        QAction* action = router.AddMenuItem(&tray, 36001, QString::fromLatin1(name));
        EXPECT_EQ(action->text(), QString::fromLatin1(name));
        EXPECT_EQ(bar.actions().first()->text(), QStringLiteral("Holiday")) << "the other menu keeps its text";
    }
    // The limit is one action for the bar and one for the tray. A new action for each refill would
    // make four: Holiday, Beach, City and Autumn.
    EXPECT_LE(router.findChildren<QAction*>().size(), 2);
}

} // namespace
