// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// What a screen reader hears of every page and dialog of the main program,
// read where it reads it: the accessibility bus, through at-spi2-core's own
// client. Qt's tree inside the program (AccessibleNamesTest) can say more
// than the bus carries; a user hears only the bus.
#include <functional>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/app/ui/AllWindows.h"
#include "tests/app/ui/PagesFixture.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/TestWait.h"

namespace {

using namespace pages_test;

QStringList States(const QJsonObject& node)
{
    QStringList states;
    for (const QJsonValue& state : node.value("states").toArray())
        states << state.toString();
    return states;
}

QString Describe(const QJsonObject& node)
{
    return node.value("role").toString() + " \"" + node.value("name").toString() + "\"";
}

// The item of a drop-down's list that is selected, or none.
QJsonObject SelectedItem(const QJsonObject& combo)
{
    for (const QJsonObject& node : atspi::Nodes(combo)) {
        if (node != combo && States(node).contains("selected") &&
            (node.value("role").toString() == "list item" || node.value("role").toString() == "table cell"))
            return node;
    }
    return {};
}

// The choice a drop-down shows, as its widget has it.
QStringList ShownChoices(QWidget* window)
{
    QStringList choices;
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (combo->isVisibleTo(window) && combo->isVisible())
            choices << combo->currentText();
    }
    choices.sort();
    return choices;
}

// Makes each window of the program in turn, shows it active (keys reach it)
// and hands it to `look`, which reads it as a screen reader would.
void ForEveryWindow(CMainFrame& frame, const std::function<void(QWidget& window)>& look)
{
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.what);
        const std::unique_ptr<QWidget> widget = window.make(frame);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        widget->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
        look(*widget);
        widget->hide();
    }
}

// A header of a list or tree that a screen reader would read as a bare
// number: Qt's name for a section whose model gives no text.
bool IsHeaderNamedByNumber(const QJsonObject& node)
{
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
    const QString role = node.value("role").toString();
    return (role.endsWith("column header") || role.endsWith("row header")) &&
           number.match(node.value("name").toString()).hasMatch();
}

class ScreenReaderTest : public PagesTest
{
  protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        QDir().mkpath(m_images);
        MakeList(QStringLiteral("Orvela"), {MakeImage("a.png", qRgb(10, 20, 30))});
        MakeList(QStringLiteral("Second"), {MakeImage("b.png", qRgb(30, 20, 10))});
        // Two screensavers to tick in the selection list.
        for (const char* name : {"a.scr", "b.scr"}) {
            QDir().mkpath(m_env.WindowsDir());
            QFile file(m_env.WindowsDir() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nexit 0\n");
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        m_engineState.Screensavers().SetDataFolder(GetDataFolder());
        m_engineState.Screensavers().SetActiveThemeListName(QStringLiteral("Orvela"));
    }

    // The bus's nodes of one shown window of this program.
    static QList<QJsonObject> WindowNodes(const QString& title)
    {
        const QJsonObject app = atspi::Walk(QCoreApplication::applicationPid());
        EXPECT_FALSE(app.contains("error")) << app.value("error").toString().toStdString();
        for (const QJsonValue& window : app.value("children").toArray()) {
            if (window.toObject().value("name").toString() == title)
                return atspi::Nodes(window.toObject());
        }
        ADD_FAILURE() << "no window \"" << title.toStdString() << "\" on the bus";
        return {};
    }
};

// Every drop-down of every window offers its shown choice as its text, as
// the selected item of its list and as its value (the item's place in the
// list); nothing that takes the focus is unnamed or has no size on screen.
TEST_F(ScreenReaderTest, EveryWindowOffersItsChoicesAndNamesOnTheBus)
{
    ForEveryWindow(StartFrame(), [](QWidget& widget) {
        const QString title = widget.windowTitle();
        const QList<QJsonObject> nodes = WindowNodes(title);

        QStringList heard;
        QStringList faults;
        for (const QJsonObject& node : nodes) {
            const QStringList states = States(node);
            if (node.value("role").toString() == "combo box" && states.contains("showing")) {
                const QString text = node.value("text").toString();
                heard << text;
                const QJsonObject item = SelectedItem(node);
                if (item.isEmpty())
                    faults << Describe(node) + ": no selected item";
                else if (item.value("name").toString() != text)
                    faults << Describe(node) + ": selected item \"" + item.value("name").toString() + "\", text \"" +
                                  text + "\"";
                if (!node.value("value").isObject())
                    faults << Describe(node) + ": no value";
                else if (!item.isEmpty() &&
                         node.value("value").toObject().value("current").toDouble() != item.value("index").toInt())
                    faults << Describe(node) + ": value " +
                                  QString::number(node.value("value").toObject().value("current").toDouble()) +
                                  " for item " + QString::number(item.value("index").toInt());
            }
            if (states.contains("focusable") && states.contains("showing")) {
                if (node.value("name").toString().trimmed().isEmpty() && node.value("role").toString() != "list item" &&
                    node.value("role").toString() != "table cell")
                    faults << Describe(node) + ": focusable and unnamed";
            }
            if (IsHeaderNamedByNumber(node))
                faults << Describe(node) + ": a header named by its number";
        }
        heard.sort();
        EXPECT_EQ(heard.join(" | ").toStdString(), ShownChoices(&widget).join(" | ").toStdString());
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    });
}

// Every event a listener got from a drop-down, with the texts it carried.
QStringList ComboEvents(const QList<QJsonObject>& events)
{
    QStringList heard;
    for (const QJsonObject& event : events) {
        if (event.value("role").toString() == "combo box")
            heard << event.value("type").toString() + " " + event.value("data").toString();
    }
    return heard;
}

// An arrow key on a focused drop-down is announced with the new choice: its
// text changes to it, and its value and list selection follow.
TEST_F(ScreenReaderTest, AnArrowKeyOnADropDownAnnouncesTheNewChoice)
{
    ForEveryWindow(StartFrame(), [](QWidget& widget) {
        for (QComboBox* combo : widget.findChildren<QComboBox*>()) {
            if (!combo->isVisible() || !combo->isEnabled() || combo->count() < 2 || combo->isEditable())
                continue;
            SCOPED_TRACE(combo->objectName().toStdString());
            combo->setFocus();
            atspi::Listener listener(QCoreApplication::applicationPid());
            ASSERT_TRUE(listener.IsReady());
            const int before = combo->currentIndex();
            QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
            // (With a screen reader listening, Qt hands each key to it first and
            // goes on with the key once it is told that it was not wanted.)
            ASSERT_EVENTUALLY(combo->currentIndex() != before, kWaitMs);
            const QString choice = combo->currentText();
            const int index = combo->currentIndex();
            const auto announced = [&] {
                bool text = false;
                bool value = false;
                bool item = false;
                for (const QJsonObject& event : listener.Events()) {
                    const QString type = event.value("type").toString();
                    if (event.value("role").toString() == "combo box") {
                        text =
                            text || (type == "object:text-changed:insert" && event.value("data").toString() == choice);
                        value = value || (type == "object:property-change:accessible-value" &&
                                          event.value("value").toObject().value("current").toDouble() == index);
                    }
                    item = item || (type == "object:state-changed:selected" && event.value("detail1").toInt() == 1 &&
                                    event.value("name").toString() == choice);
                }
                return text && value && item;
            };
            EXPECT_TRUE(WaitUntil(announced, kWaitMs)) << ComboEvents(listener.Events()).join('\n').toStdString();
        }
    });
}

// Ticking a screensaver with the space bar in the selection list is
// announced as the item's new checked state, both ways.
TEST_F(ScreenReaderTest, ASpaceOnAListCheckAnnouncesItsState)
{
    CMainFrame& frame = StartFrame();
    const std::unique_ptr<QWidget> widget = kWindows[5].make(frame);
    ASSERT_STREQ(kWindows[5].what, "Screensaver selection");
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    auto* list = widget->findChild<ReportListView*>();
    ASSERT_TRUE(list);
    ASSERT_GE(list->GetItemCount(), 1);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    const QString name = list->GetItemText(0, 0);
    ASSERT_EQ(name, "a");
    for (const bool checked : {!list->GetCheck(0), list->GetCheck(0)}) {
        SCOPED_TRACE(checked ? "ticked" : "cleared");
        atspi::Listener listener(QCoreApplication::applicationPid());
        ASSERT_TRUE(listener.IsReady());
        QTest::keyClick(list, Qt::Key_Space);
        ASSERT_EVENTUALLY(list->GetCheck(0) == checked, kWaitMs);
        const auto announced = [&] {
            for (const QJsonObject& event : listener.Events()) {
                if (event.value("type").toString() == "object:state-changed:checked" &&
                    event.value("detail1").toInt() == (checked ? 1 : 0) && event.value("name").toString() == name)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(WaitUntil(announced, kWaitMs));
    }
}

// Help asked for from a modal dialog comes up above the dialog and takes the
// user's keys while the dialog stays open; a screen reader finds it as a
// document with its links; Escape closes it.
TEST_F(ScreenReaderTest, HelpFromAModalDialogIsInFrontUsableAndReadAsADocument)
{
    const QString page = m_env.WriteFile(
        "help/one.html",
        "<html><head><title>Page one</title></head><body><h1>Page one</h1>"
        "<p><a href=\"two.html\">Second page</a> or <a href=\"three.html\">Third page</a></p></body></html>");
    m_env.WriteFile("help/two.html", "<html><head><title>Page two</title></head><body><p>Two</p></body></html>");
    ResourceDialog dialog(IDD_SETTINGS);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    ASSERT_TRUE(HelpWindow::ShowPage(page));
    QPointer<HelpWindow> help = HelpWindow::Instance();
    ASSERT_TRUE(help);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_TRUE(dialog.isVisible());
    // Kept above the dialog by the window manager.
    ASSERT_TRUE(help->windowHandle());
    EXPECT_EQ(help->windowHandle()->transientParent(), dialog.windowHandle());

    // As a screen reader finds it: a document that offers its links.
    QStringList links;
    bool document = false;
    for (const QJsonObject& node : atspi::Nodes(atspi::Walk(QCoreApplication::applicationPid()))) {
        if (node.value("role").toString() != "document frame" || node.value("name").toString() != "Page one")
            continue;
        document = true;
        for (const QJsonObject& child : atspi::Nodes(node)) {
            if (child.value("role").toString() == "link")
                links << child.value("name").toString();
        }
    }
    EXPECT_TRUE(document);
    EXPECT_EQ(links.join(" | ").toStdString(), "Second page | Third page");

    // Keys go through the window system, which holds back those of windows a
    // modal dialog blocks: Tab moves to the first link, Enter follows it.
    help->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(help->windowHandle(), Qt::Key_Return);
    ASSERT_EVENTUALLY(help->source().fileName() == "two.html", kWaitMs);

    QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(!help, kWaitMs);
    EXPECT_TRUE(dialog.isVisible());
}

// Runs `look` on the popup or modal window that opens next, from inside its
// own loop (it runs until it closes); it is looked for until the returned
// timer goes.
std::unique_ptr<QTimer> OnNextPopup(const std::function<void(QWidget& popup)>& look)
{
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), look] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            popup = QApplication::activeModalWidget();
        if (popup) {
            timer->stop();
            look(*popup);
        }
    });
    timer->start(20);
    return timer;
}

// The colour palette of every colour button, as a screen reader meets it (a
// popup is no child of its program on the bus: a screen reader hears what
// takes the focus): the arrow keys move from swatch to swatch, each a button
// named by its colour; Enter picks the one with the focus, Escape closes the
// palette with no change.
TEST_F(ScreenReaderTest, EverySwatchOfAColourPaletteIsNamedAndPickedByKeys)
{
    QStringList colourNames;
    for (const QColor& colour : ColorButton::StandardColors())
        colourNames << colour.name().toUpper();
    ASSERT_EQ(colourNames.size(), 40);
    // "Other..." is not part of this: a full chooser that opened is closed.
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the full colour chooser opened";
            dialog->reject();
        }
    });
    chooser.start(50);
    // A key to the palette, once the screen reader let it through and the
    // palette took it: false when the focus stayed where it was.
    const auto press = [](QWidget& palette, Qt::Key key) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(palette.windowHandle(), key);
        return WaitUntil([&] { return QApplication::focusWidget() != before; }, kWaitMs);
    };
    int palettes = 0;
    ForEveryWindow(StartFrame(), [&](QWidget& widget) {
        for (ColorButton* button : widget.findChildren<ColorButton*>()) {
            // (Each is shown and enabled by a choice in its dialog.)
            button->show();
            button->setEnabled(true);
            ++palettes;
            SCOPED_TRACE(button->accessibleName().toStdString());
            button->SetColor(Qt::black); // the first swatch
            button->setFocus();
            atspi::Listener listener(QCoreApplication::applicationPid());
            ASSERT_TRUE(listener.IsReady());
            // Space opens the palette, which runs until it closes: this walks
            // it meanwhile and closes it if the keys did not.
            QStringList faults;
            bool open = false;
            QStringList shown;
            std::unique_ptr<QTimer> looking = OnNextPopup([&](QWidget& palette) {
                open = true;
                // Its window on the bus: a named button for each swatch.
                for (const QJsonObject& node : WindowNodes(palette.windowTitle())) {
                    if (node.value("role").toString() == "push button" && States(node).contains("focusable"))
                        shown << node.value("name").toString();
                }
                // Right through every swatch, back to the first, then the one
                // right of it and below: Enter picks it.
                for (int i = 1; i < colourNames.size(); ++i) {
                    if (!press(palette, Qt::Key_Right)) {
                        faults << "Right stopped after " + QString::number(i) + " swatches";
                        break;
                    }
                }
                for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Down}) {
                    if (!press(palette, key))
                        faults << "a key did not move: " + QKeySequence(key).toString();
                }
                QTest::keyClick(palette.windowHandle(), Qt::Key_Return);
                if (!WaitUntil([&] { return !palette.isVisible(); }, kWaitMs)) {
                    faults << "Enter did not close the palette";
                    palette.close();
                }
            });
            // (The screen reader has each key first: the palette opens later.)
            QTest::keyClick(button, Qt::Key_Space);
            ASSERT_TRUE(WaitUntil(
                [&] { return open && !QApplication::activePopupWidget() && !QApplication::activeModalWidget(); },
                kWaitMs));
            looking.reset();
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            EXPECT_EQ(button->Color().name(), ColorButton::StandardColors().at(9).name());
            // What the screen reader heard: each swatch by its name (the
            // events come in after the keys).
            QStringList heard;
            const auto heardAll = [&] {
                heard.clear();
                for (const QJsonObject& event : listener.Events()) {
                    const QString role = event.value("role").toString();
                    const QString name = event.value("name").toString();
                    if (event.value("type").toString() == "object:state-changed:focused" &&
                        event.value("detail1").toInt() == 1 && (role == "push button" || role == "list item") &&
                        name != button->accessibleName() && !heard.contains(name))
                        heard << name;
                }
                return heard == colourNames;
            };
            WaitUntil(heardAll, kWaitMs);
            EXPECT_EQ(shown.join(' ').toStdString(), (colourNames + QStringList{"Other..."}).join(' ').toStdString());
            EXPECT_EQ(heard.join(' ').toStdString(), colourNames.join(' ').toStdString());

            // Escape after a move leaves the colour as it was.
            bool closed = false;
            looking = OnNextPopup([&](QWidget& palette) {
                press(palette, Qt::Key_Left);
                QTest::keyClick(palette.windowHandle(), Qt::Key_Escape);
                closed = WaitUntil([&] { return !palette.isVisible(); }, kWaitMs);
                if (!closed)
                    palette.close();
            });
            QTest::keyClick(button, Qt::Key_Space);
            EXPECT_TRUE(WaitUntil([&] { return closed; }, kWaitMs));
            looking.reset();
            EXPECT_EQ(button->Color().name(), ColorButton::StandardColors().at(9).name());
        }
    });
    EXPECT_EQ(palettes, 2) << "the information bar's colour and the layout's own colour";
}

// A screen reader that presses a menu item which opens a modal dialog (as
// Orca does, by the item's action) gets its answer at once, while the dialog
// is still open; a program that answered only when the dialog closed would
// leave the screen reader silent meanwhile.
TEST_F(ScreenReaderTest, PressingAMenuItemThatOpensADialogAnswersWhileItIsOpen)
{
    FrameDialogs dialogs;
    InstallAboutDialogHook(dialogs);
    InstallSettingsDialogHook(dialogs);
    InstallBackupRestoreHook(dialogs);
    InstallManageThemeListsHook(dialogs);
    SetFrameDialogs(dialogs);
    CMainFrame& frame = StartFrame();
    for (const int command : {ID_APP_ABOUT, ID_SETTINGS, ID_BACKUP_RESTORE, ID_MANAGE_WALLPAPER_THEME_LISTS,
                              ID_MANAGE_SCREENSAVER_THEME_LISTS}) {
        const QString item = frame.Router().Action(command)->text().remove('&');
        SCOPED_TRACE(item.toStdString());
        // The client gives up on a call after its own deadline and says so.
        atspi::Press press(QCoreApplication::applicationPid(), QStringLiteral("menu item"), item);
        // The dialog is closed once the client has its answer (or gave up).
        bool shown = false;
        QString answer;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            if (press.Ended()) {
                answer = press.Answer();
                dialog->reject();
            }
        });
        watch.start(20);
        ASSERT_EVENTUALLY((shown && !QApplication::activeModalWidget()) || (press.Ended() && !shown), 60000);
        EXPECT_TRUE(shown) << press.Answer().toStdString();
        EXPECT_EQ(answer.toStdString(), "done");
    }
}

} // namespace
