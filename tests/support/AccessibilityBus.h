// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/support/SessionBus.h"

// The accessibility bus that screen readers read, of the test's own: a
// private session bus with at-spi2-core's bus launcher on it (which starts
// the accessibility bus and its registry). While it runs,
// DBUS_SESSION_BUS_ADDRESS names the private session bus, and Qt programs
// started from now on put their accessible tree on it
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON). Qt keeps the first session bus it
// connects to, so a program that reads its own tree must start this before
// its QApplication.
class AccessibilityBus
{
  public:
    explicit AccessibilityBus(const QString& folder);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool IsRunning() const { return m_running; }

  private:
    SessionBus m_sessionBus;
    QProcess m_launcher;
    bool m_running = false;
};

// A screen reader's view of a program, through at-spi2-core's own client
// (pyatspi, tests/support/atspi_client.py). Its calls are answered by the
// program while the test serves events, so this process may be the program.
namespace atspi {

// The program's whole accessible tree as the bus gives it (see the script
// for the fields), or an object with "error".
QJsonObject Walk(qint64 pid);

// Every node of a walked tree, depth first.
QList<QJsonObject> Nodes(const QJsonObject& root);

// The events of one program, as they arrive, from the moment the program
// knows about the listener.
class Listener
{
  public:
    explicit Listener(qint64 pid);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // True once the program sends events to the listener.
    bool IsReady() const { return m_ready; }
    // The events so far (serves events of this process while it reads).
    QList<QJsonObject> Events();
    void Clear() { m_events.clear(); }

  private:
    void Read();

    QProcess m_client;
    bool m_ready = false;
    QList<QJsonObject> m_events;
};

// A screen reader's press on one control: the first action of the first
// node of that role and name, by the client, which gives up on the call
// after its own deadline. This process serves the call meanwhile.
class Press
{
  public:
    Press(qint64 pid, const QString& role, const QString& name);
    ~Press();
    Press(const Press&) = delete;
    Press& operator=(const Press&) = delete;

    // True once the client has its answer or gave up.
    bool Ended() const { return m_client.state() == QProcess::NotRunning; }
    // "done" when the program answered; else what went wrong.
    QString Answer();

  private:
    QProcess m_client;
    QByteArray m_output;
};

} // namespace atspi
