// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The session bus that DBUS_SESSION_BUS_ADDRESS names now. Qt's shared
// session-bus connection keeps the first address it was made with (and a
// failed first try) for the life of the process; a connection of our own per
// address follows the environment.
QDBusConnection SessionBus()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    const QString name = QStringLiteral("orvela-notifications:") + address;
    const QDBusConnection existing(name);
    if (existing.isConnected())
        return existing;
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}

} // namespace

bool DesktopNotifications::IsAvailable()
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kService))
        return true;
    // Many desktops start their notification daemon only when a message
    // comes.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

void DesktopNotifications::Notify(const QString& appName, const QString& iconName, const QString& title,
                                  const QString& text, int timeoutMs, QObject* context,
                                  std::function<void(bool shown, uint id)> done)
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected()) {
        done(false, 0);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << appName << uint(0) << iconName << title << text << QStringList() << QVariantMap() << timeoutMs;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         finished->deleteLater();
                         done(!reply.isError(), reply.isError() ? 0 : reply.value());
                     });
}

void DesktopNotifications::Close(uint id)
{
    QDBusConnection bus = SessionBus();
    if (id == 0 || !bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
    call << id;
    // Nobody waits for the answer: a message already gone answers an error.
    bus.call(call, QDBus::NoBlock);
}
