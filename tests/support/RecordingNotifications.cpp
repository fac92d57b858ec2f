// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/RecordingNotifications.h"

#include <QDBusConnection>
#include <QDBusError>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

} // namespace

RecordingNotifications::RecordingNotifications(const QString& busAddress, bool refuse)
    : m_connectionName(QStringLiteral("recording-notifications-%1").arg(quintptr(this))), m_refuse(refuse)
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_registered =
        bus.isConnected() &&
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots) &&
        bus.registerService(kService);
}

RecordingNotifications::~RecordingNotifications()
{
    QDBusConnection bus(m_connectionName);
    bus.unregisterService(kService);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

uint RecordingNotifications::Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                                    const QString& body, const QStringList&, const QVariantMap&, int timeout)
{
    if (m_refuse) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("no more notifications"));
        return 0;
    }
    shown.append({appName, appIcon, summary, body, timeout});
    return uint(shown.size());
}

QStringList RecordingNotifications::GetCapabilities()
{
    return {QStringLiteral("body")};
}

void RecordingNotifications::CloseNotification(uint id)
{
    closed.append(id);
}

QString RecordingNotifications::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recording");
}
