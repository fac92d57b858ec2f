// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>

#include "platform/resources/Resources.h"

namespace {
// Connects command ids to handlers and builds menus whose actions run them. A chosen action goes
// through Trigger, a shortcut straight to Execute; both look the id up at that moment, first in
// m_entries and then in m_ranges, so handlers may be registered after the menus are built. Actions
// made here carry their id in a dynamic property, by which UpdateMenu tells command items from
// separators and submenus. The shared actions live in m_actions, those made for a differing text
// in m_extraActions.
constexpr const char* kCommandProperty = "orvelaCommandId";

// A status-bar prompt is the command's string, up to its first line end.
QString PromptFor(int id)
{
    const QString text = LoadResString(id);
    const int newline = int(text.indexOf(QLatin1Char('\n')));
    return newline < 0 ? text : text.left(newline);
}
} // namespace

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

void CommandRouter::On(int id, Handler handler, UpdateHandler update)
{
    // Reuses an entry that OnUpdate made earlier. An empty update leaves the stored one in place,
    // so On and OnUpdate can be called in either order.
    Entry& entry = m_entries[id];
    entry.handler = std::move(handler);
    if (update)
        entry.update = std::move(update);
}

void CommandRouter::OnModal(int id, Handler handler, UpdateHandler update)
{
    On(id, std::move(handler), std::move(update));
    m_entries[id].modal = true;
}

void CommandRouter::Trigger(int id)
{
    // Storage that Find fills when the id belongs to a range. Its modal flag stays false, so range
    // commands run at once.
    Entry range;
    const Entry* entry = Find(id, &range);
    if (entry && entry->modal)
        PostCommand(id);
    else
        Execute(id);
}

void CommandRouter::OnUpdate(int id, UpdateHandler update)
{
    m_entries[id].update = std::move(update);
}

void CommandRouter::OnRange(int first, int last, RangeHandler handler, UpdateHandler update)
{
    // Ranges are searched in the order they were added; where two overlap, the earlier one takes
    // the id.
    m_ranges.append({first, last, std::move(handler), std::move(update)});
}

// An id with an entry of its own never reaches the ranges. The result points either into
// m_entries, where a change of the table can invalidate it, or at the caller's rangeEntry, which
// must outlive its use.
const CommandRouter::Entry* CommandRouter::Find(int id, Entry* rangeEntry) const
{
    auto it = m_entries.constFind(id);
    if (it != m_entries.constEnd())
        return &it.value();
    for (const Range& range : m_ranges) {
        if (id >= range.first && id <= range.last) {
            rangeEntry->rangeHandler = range.handler;
            rangeEntry->update = range.update;
            return rangeEntry;
        }
    }
    return nullptr;
}

bool CommandRouter::Execute(int id)
{
    Entry range;
    const Entry* found = Find(id, &range);
    if (!found || (!found->handler && !found->rangeHandler))
        return false;
    const Entry entry = *found; // the handler may change the table
    if (entry.update) {
        // A new CommandUI starts enabled, so an update handler that says nothing about the state
        // lets the command run.
        CommandUI ui(id);
        entry.update(ui);
        if (!ui.Enabled())
            return false;
    }
    if (entry.handler)
        entry.handler();
    else
        entry.rangeHandler(id);
    emit commandExecuted(id);
    return true;
}

void CommandRouter::PostCommand(int id)
{
    // The lookup and the enabled check happen when the queued call runs, not now. With this as the
    // context object, the call is dropped if the router is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, id] { Execute(id); }, Qt::QueuedConnection);
}

QAction* CommandRouter::MakeAction(int id, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setProperty(kCommandProperty, id);
    action->setData(id);
    action->setObjectName(QString::number(id));
    action->setStatusTip(PromptFor(id));
    connect(action, &QAction::triggered, this, [this, id] { Trigger(id); });
    return action;
}

QAction* CommandRouter::Action(int id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it.value();
    QAction* action = MakeAction(id, QString());
    m_actions.insert(id, action);
    return action;
}

void CommandRouter::Apply(const CommandUI& ui, QAction* action)
{
    action->setEnabled(ui.Enabled());
    // The check mark and text change only if the update handler set them; otherwise those from the
    // resources stay. The enabled state is always written, so it overrides a grayed item.
    if (ui.CheckSet()) {
        action->setCheckable(true);
        action->setChecked(ui.Checked());
    }
    if (ui.TextSet())
        action->setText(ui.Text());
}

void CommandRouter::UpdateCommand(int id)
{
    Entry range;
    const Entry* entry = Find(id, &range);
    if (!entry || !entry->update)
        return;
    CommandUI ui(id);
    entry->update(ui);
    // One run of the update handler serves the shared action and the extra ones, so they agree.
    QList<QAction*> actions = m_extraActions.values(id);
    if (QAction* shared = m_actions.value(id))
        actions.append(shared);
    for (QAction* action : actions)
        Apply(ui, action);
}

void CommandRouter::UpdateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        const int id = CommandId(action);
        if (id == 0)
            continue;
        Entry range;
        const Entry* entry = Find(id, &range);
        if (!entry)
            continue;
        if (entry->update) {
            CommandUI ui(id);
            entry->update(ui);
            Apply(ui, action);
        }
    }
}

QAction* CommandRouter::AddMenuItem(QMenu* menu, int id, const QString& text)
{
    // Whether an action is shown by a menu other than this one.
    auto shownElsewhere = [menu](QAction* action) {
        const QList<QObject*> owners = action->associatedObjects();
        for (QObject* owner : owners) {
            if (owner != menu)
                return true;
        }
        return false;
    };
    QAction* action = Action(id);
    // The shared action can take this text if it has none yet, has the same one, or is shown
    // nowhere else. If the menu bar shows it as "Contents" and the tray menu asks for "Help", all
    // three tests fail and the tray gets an extra action.
    if (action->text().isEmpty() || action->text() == text || !shownElsewhere(action)) {
        action->setText(text);
    } else {
        // Another text for a command that another menu shows: an action of
        // this menu's own, reused when the menu is filled again.
        action = nullptr;
        const QList<QAction*> extras = m_extraActions.values(id);
        for (QAction* extra : extras) {
            if (!shownElsewhere(extra)) {
                action = extra;
                break;
            }
        }
        if (!action) {
            action = MakeAction(id, text);
            m_extraActions.insert(id, action);
            // Drops the pointer once the action is gone, since UpdateCommand would otherwise use a
            // dangling one.
            connect(action, &QObject::destroyed, this, [this, id, action] { m_extraActions.remove(id, action); });
            // The router is the action's parent, so without this the action would outlive its menu
            // until the router itself went.
            connect(menu, &QObject::destroyed, action, &QObject::deleteLater);
        }
        action->setText(text);
    }
    menu->addAction(action);
    return action;
}

QMenu* CommandRouter::BuildPopup(const ResMenuItem& popup, QWidget* parent)
{
    auto* menu = new QMenu(popup.text, parent);
    for (const ResMenuItem& item : popup.children) {
        switch (item.kind) {
        case ResMenuItem::Separator:
            menu->addSeparator();
            break;
        case ResMenuItem::Popup:
            menu->addMenu(BuildPopup(item, menu));
            break;
        case ResMenuItem::Item: {
            QAction* action = AddMenuItem(menu, item.id, item.text);
            // The prompt of the resources in force: after a change of
            // language the rebuilt menus prompt in the new one.
            action->setStatusTip(PromptFor(item.id));
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (item.grayed)
                action->setEnabled(false);
            if (item.isDefault)
                menu->setDefaultAction(action);
            break;
        }
        }
    }
    // A handler of initMenuPopup may delete the menu, hence the second test after the signal. The
    // signal comes before UpdateMenu so that items added by a handler are updated too.
    QPointer<QMenu> guard(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, guard] {
        if (!guard)
            return;
        emit initMenuPopup(guard);
        if (guard)
            UpdateMenu(guard);
    });
    return menu;
}

void CommandRouter::BuildMenuBar(QMenuBar* bar, const ResMenu& menu)
{
    bar->clear();
    // The menu bar names the shared actions (a rebuild after a language
    // switch renames them); menus built after it add their own where they differ.
    for (QAction* action : std::as_const(m_actions))
        action->setText(QString());
    // With the texts emptied, the first popup to name an id sets the shared action's text again in
    // AddMenuItem.
    for (const ResMenuItem& item : menu.items) {
        if (item.kind == ResMenuItem::Popup)
            bar->addMenu(BuildPopup(item, bar));
        else if (item.kind == ResMenuItem::Item)
            bar->addAction(Action(item.id));
    }
}

QMenu* CommandRouter::BuildContextMenu(int menuId, int index, QWidget* parent)
{
    const std::optional<ResMenu> menu = LoadResMenu(menuId);
    // The index is checked against the size before the item is read; an entry that is not a popup
    // also gives null.
    if (!menu || index < 0 || index >= menu->items.size() || menu->items[index].kind != ResMenuItem::Popup)
        return nullptr;
    return BuildPopup(menu->items[index], parent);
}

void CommandRouter::AddShortcut(QWidget* window, const QKeySequence& keys, int id)
{
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    // This bypasses Trigger, so a modal command runs at once here. The update handler can still
    // refuse it.
    connect(shortcut, &QShortcut::activated, this, [this, id] { Execute(id); });
}

// Submenus are not searched: their own actions carry no id and are passed over.
int CommandRouter::FirstCommandId(const QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        const int id = CommandId(action);
        if (id != 0)
            return id;
    }
    return 0;
}

int CommandRouter::CommandId(const QAction* action)
{
    const QVariant id = action ? action->property(kCommandProperty) : QVariant();
    return id.isValid() ? id.toInt() : 0;
}
