// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/resources/Resources.h"
#include "platform/ui/CommandRouter.h"

namespace {

QAction* FindItem(QMenu* menu, int id)
{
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
    void SetUp() override { ASSERT_TRUE(InitResources(QStringLiteral("UiSample"))); }
    void TearDown() override { UseEnglishResources(); }
};

TEST_F(RouterTest, UpdateHandlersRunWhenAMenuOpens)
{
    QMainWindow window;
    CommandRouter router;
    int language = 1;
    bool exitAllowed = false;
    router.On(
        32024, [&] { language = 1; }, [&](CommandUI& ui) { ui.SetCheck(language == 1); });
    router.On(
        32025, [&] { language = 2; }, [&](CommandUI& ui) { ui.SetCheck(language == 2); });
    router.On(
        57665, [] {},
        [&](CommandUI& ui) {
            ui.Enable(exitAllowed);
            ui.SetText(QStringLiteral("Leave"));
        });
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(300));
    QMenu* file = window.menuBar()->actions().first()->menu();
    QMenu* languageMenu = file->actions().first()->menu();
    ASSERT_TRUE(languageMenu);

    emit languageMenu->aboutToShow();
    EXPECT_TRUE(FindItem(languageMenu, 32024)->isChecked());
    EXPECT_FALSE(FindItem(languageMenu, 32025)->isChecked());
    emit file->aboutToShow();
    EXPECT_FALSE(FindItem(file, 57665)->isEnabled());
    EXPECT_EQ(FindItem(file, 57665)->text(), QStringLiteral("Leave"));

    FindItem(languageMenu, 32025)->trigger();
    EXPECT_EQ(language, 2);
    emit languageMenu->aboutToShow();
    EXPECT_FALSE(FindItem(languageMenu, 32024)->isChecked());
    EXPECT_TRUE(FindItem(languageMenu, 32025)->isChecked());
    EXPECT_EQ(FindItem(languageMenu, 32024)->statusTip(), QStringLiteral("Show the program in English"));
}

TEST_F(RouterTest, DisabledCommandDoesNotRunFromAnyRoute)
{
    CommandRouter router;
    int runs = 0;
    bool enabled = false;
    router.On(
        32019, [&] { ++runs; }, [&](CommandUI& ui) { ui.Enable(enabled); });
    EXPECT_FALSE(router.Execute(32019));
    router.Action(32019)->setEnabled(true); // a stale menu state does not matter
    router.Action(32019)->trigger();
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(router.Execute(32019));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(router.Execute(40000)) << "no handler";
}

TEST_F(RouterTest, PostedCommandRunsOnceAfterTheEventsAlreadyQueued)
{
    CommandRouter router;
    QList<QString> order;
    router.On(32058, [&] { order.append(QStringLiteral("command")); });
    QMetaObject::invokeMethod(
        qApp, [&] { order.append(QStringLiteral("earlier event")); }, Qt::QueuedConnection);
    router.PostCommand(32058);
    EXPECT_TRUE(order.isEmpty());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("earlier event"), QStringLiteral("command")}));
}

TEST_F(RouterTest, MenusShareOneActionPerCommandAndRangesReachTheirHandler)
{
    QMainWindow window;
    CommandRouter router;
    QList<int> ran;
    router.On(57665, [&] { ran.append(57665); });
    router.On(32023, [&] { ran.append(32023); });
    router.OnRange(
        36001, 36500, [&](int id) { ran.append(id); }, [](CommandUI& ui) { ui.SetCheck(ui.Id() == 36002); });
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(300));
    QMenu* tray = router.BuildContextMenu(109, 0, &window);
    ASSERT_TRUE(tray);
    QMenu* file = window.menuBar()->actions().first()->menu();

    // Same text: the very same action.
    EXPECT_EQ(FindItem(tray, 57665), FindItem(file, 57665));
    EXPECT_EQ(FindItem(tray, 57665), router.Action(57665));
    // Another text for the same command: its own action, same handler.
    QAction* trayHelp = FindItem(tray, 32023);
    EXPECT_NE(trayHelp, router.Action(32023));
    EXPECT_EQ(trayHelp->text(), QStringLiteral("Help"));
    EXPECT_EQ(router.Action(32023)->text(), QStringLiteral("Contents\tF1"));
    trayHelp->trigger();
    // Default item of the tray menu.
    ASSERT_TRUE(tray->defaultAction());
    EXPECT_EQ(CommandRouter::CommandId(tray->defaultAction()), 32058);
    EXPECT_EQ(tray->defaultAction()->statusTip(), QStringLiteral("Show main window"));

    // A dynamic submenu filled when it opens.
    QObject::connect(&router, &CommandRouter::initMenuPopup, [&](QMenu* menu) {
        if (CommandRouter::FirstCommandId(menu) != 32066)
            return;
        for (QAction* a : menu->actions()) {
            if (CommandRouter::CommandId(a) >= 36001)
                menu->removeAction(a);
        }
        router.AddMenuItem(menu, 36001, QStringLiteral("Holiday"));
        router.AddMenuItem(menu, 36002, QStringLiteral("Beach"));
    });
    QMenu* lists = qobject_cast<QMenu*>(FindItem(tray, 32066)->parent());
    for (QAction* a : tray->actions()) {
        if (a->menu() && CommandRouter::FirstCommandId(a->menu()) == 32066)
            lists = a->menu();
    }
    ASSERT_TRUE(lists);
    emit lists->aboutToShow();
    ASSERT_TRUE(FindItem(lists, 36002));
    EXPECT_TRUE(FindItem(lists, 36002)->isChecked());
    EXPECT_FALSE(FindItem(lists, 36001)->isChecked());
    FindItem(lists, 36002)->trigger();
    EXPECT_EQ(ran, (QList<int>{32023, 36002}));
}

TEST_F(RouterTest, FrenchModuleRenamesTheMenuAndBack)
{
    QMainWindow window;
    CommandRouter router;
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(300));
    EXPECT_EQ(router.Action(57665)->text(), QStringLiteral("E&xit"));
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(UISAMPLE_FRENCH_RCC)));
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(300));
    EXPECT_EQ(window.menuBar()->actions().first()->text(), QStringLiteral("&Fichier"));
    EXPECT_EQ(router.Action(57665)->text(), QStringLiteral("&Quitter"));
    EXPECT_EQ(LoadResString(32024), QStringLiteral("Afficher le programme en anglais"));
    UseEnglishResources();
    router.BuildMenuBar(window.menuBar(), *LoadResMenu(300));
    EXPECT_EQ(router.Action(57665)->text(), QStringLiteral("E&xit"));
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
    EXPECT_EQ(bar.actions().first(), tray.actions().first());
    for (const char* name : {"Beach", "City", "Autumn"}) {
        tray.clear();
        QAction* action = router.AddMenuItem(&tray, 36001, QString::fromLatin1(name));
        EXPECT_EQ(action->text(), QString::fromLatin1(name));
        EXPECT_EQ(bar.actions().first()->text(), QStringLiteral("Holiday")) << "the other menu keeps its text";
    }
    EXPECT_LE(router.findChildren<QAction*>().size(), 2);
}

} // namespace
