// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZTrayIcon.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/resources/Resources.h"
#include "platform/ui/CommandRouter.h"

CPZTrayIcon::CPZTrayIcon(QObject* parent) : QObject(parent)
{
    Initialize();
}

CPZTrayIcon::~CPZTrayIcon()
{
    RemoveIcon();
    delete m_menu;
}

void CPZTrayIcon::Initialize()
{
    m_enabled = false;
    m_hidden = true;
    m_removed = true;
    m_defaultItem = 0;
    m_defaultByPosition = true;
}

bool CPZTrayIcon::Create(const QIcon& icon, const QString& balloonText, const QString& balloonTitle,
                         const QString& tooltip)
{
    m_enabled = true;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A click proves the icon is docked: a tray that came back
            // since the last look is taken in before the click counts.
            WatchTray();
            OnTrayNotification(reason);
        });
    }
    m_tray->setIcon(icon);
    m_tray->setToolTip(tooltip.left(127));
    m_hidden = false;
    m_wanted = true;
    const bool added = QSystemTrayIcon::isSystemTrayAvailable();
    m_trayAvailable = added;
    if (added) {
        m_tray->show();
        if (!balloonText.isEmpty() && QSystemTrayIcon::supportsMessages())
            m_tray->showMessage(balloonTitle.left(63), balloonText.left(255), QSystemTrayIcon::Information, 30000);
    }
    m_removed = m_hidden = !added;
    if (!m_trayWatch) {
        m_trayWatch = new QTimer(this);
        m_trayWatch->setInterval(1000);
        connect(m_trayWatch, &QTimer::timeout, this, &CPZTrayIcon::WatchTray);
    }
    m_trayWatch->start();
    return added;
}

void CPZTrayIcon::WatchTray()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    const bool came = available && !m_trayAvailable;
    m_trayAvailable = available;
    if (!m_enabled || !m_wanted || !m_tray)
        return;
    if (!available) {
        // The tray went away with the icon in it.
        m_hidden = m_removed = true;
        return;
    }
    if (!came)
        return;
    // An icon that was never shown (there was no tray) is shown now, which
    // docks it; one that was shown follows a restarted tray by itself.
    if (!m_tray->isVisible())
        m_tray->show();
    m_hidden = m_removed = false;
}

void CPZTrayIcon::SetMenuDefaultItem(int item, bool byPosition)
{
    m_defaultItem = item;
    m_defaultByPosition = byPosition;
}

bool CPZTrayIcon::RemoveIcon()
{
    m_wanted = false;
    if (!m_enabled || m_removed)
        return true;
    if (m_tray)
        m_tray->hide();
    m_hidden = m_removed = true;
    return true;
}

bool CPZTrayIcon::AddIcon()
{
    if (!m_removed)
        RemoveIcon();
    if (m_enabled)
        m_wanted = true;
    if (m_enabled && m_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray->show();
        m_hidden = m_removed = false;
    }
    return !m_removed;
}

bool CPZTrayIcon::ShowIcon()
{
    if (m_removed)
        return AddIcon();
    if (!m_hidden)
        return true;
    if (m_tray)
        m_tray->show();
    m_hidden = false;
    return true;
}

QMenu* CPZTrayIcon::BuildMenu(QWidget* parent)
{
    if (!m_router)
        return nullptr;
    QMenu* menu = m_router->BuildContextMenu(kTrayId, 0, parent);
    if (!menu)
        return nullptr;
    QAction* defaultAction = nullptr;
    const QList<QAction*> actions = menu->actions();
    if (m_defaultByPosition) {
        if (m_defaultItem >= 0 && m_defaultItem < actions.size() && !actions[m_defaultItem]->isSeparator())
            defaultAction = actions[m_defaultItem];
    } else {
        for (QAction* action : actions) {
            if (CommandRouter::CommandId(action) == m_defaultItem)
                defaultAction = action;
        }
    }
    menu->setDefaultAction(defaultAction);
    return menu;
}

int CPZTrayIcon::DefaultCommand() const
{
    if (!m_defaultByPosition)
        return m_defaultItem;
    const std::optional<ResMenu> menu = LoadResMenu(kTrayId);
    if (!menu || menu->items.isEmpty())
        return 0;
    const QList<ResMenuItem>& items = menu->items.first().children;
    if (m_defaultItem < 0 || m_defaultItem >= items.size() || items[m_defaultItem].kind != ResMenuItem::Item)
        return 0;
    return items[m_defaultItem].id;
}

void CPZTrayIcon::CustomizeMenu(QMenu*) {}

bool CPZTrayIcon::OnTrayNotification(QSystemTrayIcon::ActivationReason reason)
{
    if (!m_router)
        return false;
    switch (reason) {
    case QSystemTrayIcon::Context: {
        delete m_menu;
        m_menu = BuildMenu();
        if (!m_menu)
            return false;
        CustomizeMenu(m_menu);
        QMenu* menu = m_menu;
        connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater, Qt::QueuedConnection);
        menu->popup(QCursor::pos());
        menu->activateWindow();
        emit menuShown(menu);
        return true;
    }
    case QSystemTrayIcon::DoubleClick: {
        const int command = DefaultCommand();
        if (command != 0)
            m_router->PostCommand(command);
        return true;
    }
    default:
        return true;
    }
}
