// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A notification service (org.freedesktop.Notifications) on a test's session
// bus that only records what it is asked to show: the desktop's notification
// daemon as the program sees it. It answers while the test serves events
// (WaitUntil, ASSERT_EVENTUALLY). A refusing one answers every Notify with
// an error, as a daemon that is shutting down or out of resources does.
class RecordingNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Shown
    {
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        int timeout = 0;
    };

    explicit RecordingNotifications(const QString& busAddress, bool refuse = false);
    ~RecordingNotifications() override;

    bool IsRegistered() const { return m_registered; }
    // What it was asked to show, in order: the id Notify answered is the
    // place in this list plus one.
    QList<Shown> shown;
    // The ids the program took back (CloseNotification), in order.
    QList<uint> closed;

  public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

  private:
    QString m_connectionName;
    bool m_refuse = false;
    bool m_registered = false;
};
