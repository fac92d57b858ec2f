// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include "platform/resources/ResourceModule.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// What an update handler decides for one command (ON_UPDATE_COMMAND_UI).
class CommandUI
{
  public:
    explicit CommandUI(int id) : m_id(id) {}
    int Id() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(bool on = true)
    {
        m_checked = on;
        m_checkSet = true;
    }
    void SetText(const QString& text)
    {
        m_text = text;
        m_textSet = true;
    }
    bool Enabled() const { return m_enabled; }
    bool Checked() const { return m_checked; }
    bool CheckSet() const { return m_checkSet; }
    QString Text() const { return m_text; }
    bool TextSet() const { return m_textSet; }

  private:
    int m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_checkSet = false;
    QString m_text;
    bool m_textSet = false;
};

// The command ids of a window: id -> handler and update handler, reached
// alike from the menu bar, the tray menu, context menus, buttons, shortcuts
// and PostCommand.
//
// There is one QAction per id (Action(id)); every menu built here shows that
// action, so its state is shared. Where a menu names the same command with
// another text (the tray's "Help" for the menu bar's "Contents") it gets an
// action of its own that follows the same handlers. Update handlers run for
// every item of a menu when it is about to show (after initMenuPopup, where
// the owner fills dynamic submenus), and before any command runs: a command
// that its update handler disables does not run, as on Windows.
class CommandRouter : public QObject
{
    Q_OBJECT
  public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CommandUI&)>;

    explicit CommandRouter(QObject* parent = nullptr);

    void On(int id, Handler handler, UpdateHandler update = {});
    // A command whose handler opens a modal dialog. Chosen from a menu (a
    // click, a key, or a screen reader's press over the accessibility bus),
    // it runs once the menu's call has returned, so that whoever chose it has
    // its answer while the dialog is open; Execute still runs it at once.
    void OnModal(int id, Handler handler, UpdateHandler update = {});
    void OnUpdate(int id, UpdateHandler update);
    // Commands first..last (inclusive) share one handler given the id.
    void OnRange(int first, int last, RangeHandler handler, UpdateHandler update = {});

    // Runs the update handler, then the handler when the command is enabled.
    // False when no handler takes the id or it is disabled.
    bool Execute(int id);
    // Queues the command behind the events waiting now (a posted WM_COMMAND).
    void PostCommand(int id);

    // The action of a command (made on first use, text from the menus).
    QAction* Action(int id);
    // Applies the update handler to the command's actions.
    void UpdateCommand(int id);
    // Applies the update handlers to every command item of a menu.
    void UpdateMenu(QMenu* menu);

    // Menus from the resources in force. A popup's items become the shared
    // actions; its submenus are built too.
    QMenu* BuildPopup(const ResMenuItem& popup, QWidget* parent);
    // The whole menu as a menu bar (cleared first). Build it before the
    // other menus: its texts name the shared actions.
    void BuildMenuBar(QMenuBar* bar, const ResMenu& menu);
    // Popup `index` of menu resource `menuId`; null when the menu is missing.
    QMenu* BuildContextMenu(int menuId, int index, QWidget* parent);
    // Adds a command item to a menu at run time (theme-list submenus).
    QAction* AddMenuItem(QMenu* menu, int id, const QString& text);
    // A keyboard shortcut of a window that runs the command.
    void AddShortcut(QWidget* window, const QKeySequence& keys, int id);

    // The id of the first command item of a menu (0 for none): how
    // initMenuPopup handlers recognise a submenu.
    static int FirstCommandId(const QMenu* menu);
    // The command id an action carries (0 for none).
    static int CommandId(const QAction* action);

  signals:
    // A menu is about to show: fill dynamic items here (OnInitMenuPopup).
    void initMenuPopup(QMenu* menu);
    // A command ran (tests, status).
    void commandExecuted(int id);

  private:
    struct Entry
    {
        Handler handler;
        RangeHandler rangeHandler;
        UpdateHandler update;
        bool modal = false;
    };
    struct Range
    {
        int first;
        int last;
        RangeHandler handler;
        UpdateHandler update;
    };
    const Entry* Find(int id, Entry* rangeEntry) const;
    QAction* MakeAction(int id, const QString& text);
    // What a menu's action runs: the command, or a modal one queued.
    void Trigger(int id);
    void Apply(const CommandUI& ui, QAction* action);

    QHash<int, Entry> m_entries;
    QList<Range> m_ranges;
    QHash<int, QAction*> m_actions;
    QMultiHash<int, QAction*> m_extraActions;
};
