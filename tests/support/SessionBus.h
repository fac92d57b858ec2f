// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A D-Bus session bus of the test's own (dbus-daemon in a folder of the
// test), so that no test reaches the user's session. It starts on demand only
// the services whose .service files are named (copied from the system's
// folder, e.g. "org.xfce.Xfconf.service"), and no others: a notification
// daemon installed on the machine cannot turn up uninvited.
class SessionBus
{
  public:
    SessionBus(const QString& folder, const QStringList& serviceFiles = {});
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool IsRunning() const { return !m_address.isEmpty(); }
    // The address for DBUS_SESSION_BUS_ADDRESS.
    QString Address() const { return m_address; }

  private:
    QProcess m_daemon;
    QString m_address;
};
