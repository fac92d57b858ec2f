// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZTrayIcon.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>

#include "platform/resources/Resources.h"
#include "platform/ui/BalloonTip.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/TrayIconLocator.h"

namespace {

constexpr int kBalloonTimeoutMs = 30000;
// At most this many characters of messages that have joined in one balloon.
constexpr int kJoinedTextMax = 1024;
// How long our balloon waits for the tray to lay the icon out before it
// points at the tray's panel or the corner of the screen instead.
constexpr int kBalloonPlaceLookMs = 100;
constexpr int kBalloonPlaceLooks = 30;
// How many more looks the shown balloon follows a moving icon: 2 s.
constexpr int kBalloonFollowLooks = 20;

// Qt's window for the icon on an XEmbed tray (the tray takes it into its own
// window); there is none on a StatusNotifier tray, which draws the icon itself.
QWidget* XEmbedIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

} // namespace

CPZTrayIcon::CPZTrayIcon(QObject* parent) : QObject(parent)
{
    Initialize();
}

CPZTrayIcon::~CPZTrayIcon()
{
    RemoveIcon();
    delete m_menu;
    delete m_balloon;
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
    if (added)
        m_tray->show();
    m_removed = m_hidden = !added;
    // The start message also reaches a user whose panel comes up after the
    // program (the usual order at log-on): the notification service shows
    // it at once, else it waits for the icon to dock.
    m_pendingBalloon.reset();
    if (!balloonText.isEmpty())
        ShowBalloon(balloonTitle.left(63), balloonText.left(255), true);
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
    // A start message that had nowhere to go is shown by the icon now.
    if (m_pendingBalloon) {
        const std::pair<QString, QString> balloon = *m_pendingBalloon;
        m_pendingBalloon.reset();
        ShowBalloon(balloon.first, balloon.second, true);
    }
}

void CPZTrayIcon::ShowMessage(const QString& title, const QString& text, const QString& key)
{
    ShowBalloon(title.left(63), text.left(255), false, key);
}

void CPZTrayIcon::WithdrawMessage(const QString& key)
{
    if (key.isEmpty())
        return;
    const auto notified = m_notified.find(key);
    if (notified != m_notified.end()) {
        if (notified->id != 0) {
            DesktopNotifications::Close(notified->id);
            m_notified.erase(notified);
        } else {
            // The service has not answered yet: taken back when it does.
            notified->withdrawn = true;
        }
    }
    const qsizetype before = m_balloonParts.size();
    m_balloonParts.removeIf([&key](const std::pair<QString, QString>& part) { return part.first == key; });
    if (m_balloonParts.size() == before || !m_balloon)
        return;
    if (m_balloonParts.isEmpty()) {
        delete m_balloon;
        return;
    }
    ShowOwnBalloonParts();
}

void CPZTrayIcon::ShowBalloon(const QString& title, const QString& text, bool byIcon, const QString& key)
{
    if (!DesktopNotifications::IsAvailable()) {
        ShowOwnBalloonOrWait(title, text, byIcon, key);
        return;
    }
    if (!key.isEmpty())
        m_notified.insert(key, Notified{});
    // The information icon goes with the message, as in a balloon; the
    // tray keeps the program's icon.
    DesktopNotifications::Notify(QGuiApplication::applicationDisplayName(), QStringLiteral("dialog-information"), title,
                                 text, kBalloonTimeoutMs, this, [this, title, text, byIcon, key](bool shown, uint id) {
                                     bool withdrawn = false;
                                     if (!key.isEmpty()) {
                                         withdrawn = m_notified.value(key).withdrawn;
                                         if (shown && !withdrawn)
                                             m_notified.insert(key, Notified{id, false});
                                         else
                                             m_notified.remove(key);
                                     }
                                     if (shown && withdrawn)
                                         DesktopNotifications::Close(id);
                                     else if (!shown && !withdrawn)
                                         ShowOwnBalloonOrWait(title, text, byIcon, key);
                                 });
}

void CPZTrayIcon::ShowOwnBalloonOrWait(const QString& title, const QString& text, bool byIcon, const QString& key)
{
    if (!byIcon) {
        ShowOwnBalloon(title, text, key);
        return;
    }
    if (!m_wanted)
        return; // the icon was removed meanwhile: the message goes with it
    if (m_removed) {
        m_pendingBalloon = std::make_pair(title, text);
        return;
    }
    ShowOwnBalloon(title, text, key);
}

void CPZTrayIcon::ShowOwnBalloon(const QString& title, const QString& text, const QString& key)
{
    // A message that comes while another is up joins it, so that both stay
    // readable (failures often come in pairs: the bitmap and the settings on
    // a full disk). Our balloon deletes itself when it goes: one that is
    // still there is shown or about to be.
    if (!m_balloon || title != m_balloonTitle)
        m_balloonParts.clear();
    const bool joined = std::any_of(m_balloonParts.cbegin(), m_balloonParts.cend(),
                                    [&text](const std::pair<QString, QString>& part) { return part.second == text; });
    if (!joined)
        m_balloonParts.append({key, text});
    m_balloonTitle = title;
    ShowOwnBalloonParts();
}

void CPZTrayIcon::ShowOwnBalloonParts()
{
    QStringList texts;
    for (const auto& part : m_balloonParts)
        texts << part.second;
    const QString shown = texts.join(QStringLiteral("\n\n")).right(kJoinedTextMax);
    delete m_balloon;
    m_balloon = new BalloonTip(m_balloonTitle, shown);
    m_balloonLooks = 0;
    m_balloonAnchor.reset();
    if (!m_balloonPlacer) {
        m_balloonPlacer = new QTimer(this);
        m_balloonPlacer->setInterval(kBalloonPlaceLookMs);
        connect(m_balloonPlacer, &QTimer::timeout, this, &CPZTrayIcon::PlaceBalloon);
    }
    PlaceBalloon();
}

void CPZTrayIcon::PlaceBalloon()
{
    if (!m_balloon) {
        m_balloonPlacer->stop();
        return;
    }
    // An XEmbed tray docks the icon a moment after it is shown, and then
    // gives it its place.
    std::optional<QRect> anchor;
    if (QWidget* icon = XEmbedIconWindow())
        anchor = TrayIconLocator::EmbeddedIcon(icon->winId());
    if (m_balloonAnchor) {
        // Shown: the balloon follows the icon while the tray settles.
        if (anchor && *anchor != *m_balloonAnchor) {
            m_balloonAnchor = anchor;
            m_balloon->MoveTo(*anchor);
        }
        if (++m_balloonFollows >= kBalloonFollowLooks)
            m_balloonPlacer->stop();
        return;
    }
    if (!anchor && !m_removed && ++m_balloonLooks < kBalloonPlaceLooks) {
        m_balloonPlacer->start();
        return;
    }
    if (anchor) {
        // Found: looked at again while the balloon shows.
        m_balloonAnchor = anchor;
        m_balloonFollows = 0;
        m_balloonPlacer->start();
    } else {
        m_balloonPlacer->stop();
        // A StatusNotifier tray tells no one where it draws the icon: point at
        // the end of the panel, where trays sit, or else at the bottom-right
        // corner of the screen.
        if (const std::optional<QRect> panel = TrayIconLocator::Panel()) {
            if (panel->width() >= panel->height())
                anchor = QRect(panel->right() + 1 - panel->height(), panel->top(), panel->height(), panel->height());
            else
                anchor = QRect(panel->left(), panel->bottom() + 1 - panel->width(), panel->width(), panel->width());
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            anchor = QRect(area.right() - 24, area.bottom(), 16, 1);
        } else {
            anchor = QRect(0, 0, 1, 1);
        }
    }
    m_balloon->ShowAt(*anchor, kBalloonTimeoutMs);
}

BalloonTip* CPZTrayIcon::ShownBalloon() const
{
    return m_balloon && m_balloon->isVisible() ? m_balloon.data() : nullptr;
}

void CPZTrayIcon::SetMenuDefaultItem(int item, bool byPosition)
{
    m_defaultItem = item;
    m_defaultByPosition = byPosition;
}

bool CPZTrayIcon::RemoveIcon()
{
    m_wanted = false;
    m_pendingBalloon.reset();
    if (!m_enabled || m_removed)
        return true;
    if (m_tray)
        m_tray->hide();
    if (m_balloon)
        m_balloon->close();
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
