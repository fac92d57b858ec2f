// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

constexpr int kDeadlineMs = 20000;
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kClient = QStringLiteral(ORVELA_SOURCE_DIR "/tests/support/atspi_client.py");

} // namespace

AccessibilityBus::AccessibilityBus(const QString& folder) : m_sessionBus(folder)
{
    if (!m_sessionBus.IsRunning())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionBus.Address().toUtf8());
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qunsetenv("NO_AT_BRIDGE");
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted(kDeadlineMs))
        return;
    // The launcher answers once it owns its name and its bus runs. (A
    // connection of our own: the process's session bus is Qt's to choose.)
    QDBusConnection bus = QDBusConnection::connectToBus(m_sessionBus.Address(), QStringLiteral("accessibility-probe"));
    for (int waited = 0; waited < kDeadlineMs && !m_running; waited += 50) {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), bus);
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        m_running = address.isValid() && !address.value().isEmpty();
        if (!m_running && m_launcher.waitForFinished(50))
            break;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("accessibility-probe"));
}

AccessibilityBus::~AccessibilityBus()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(5000)) {
            m_launcher.kill();
            m_launcher.waitForFinished();
        }
    }
}

namespace atspi {

QJsonObject Walk(qint64 pid)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.setReadChannel(QProcess::StandardOutput);
    client.start(kPython, {kClient, QStringLiteral("walk"), QString::number(pid)});
    QByteArray output;
    // The program answers the client's calls while this waits.
    const bool ended = QTest::qWaitFor(
        [&] {
            output += client.readAllStandardOutput();
            return client.state() == QProcess::NotRunning;
        },
        60000);
    output += client.readAllStandardOutput();
    if (!ended) {
        client.kill();
        client.waitForFinished();
        return {{QStringLiteral("error"), QStringLiteral("the walk did not end")}};
    }
    const QJsonDocument document = QJsonDocument::fromJson(output);
    if (!document.isObject())
        return {{QStringLiteral("error"), QString::fromUtf8(client.readAllStandardError() + output)}};
    return document.object();
}

QList<QJsonObject> Nodes(const QJsonObject& root)
{
    QList<QJsonObject> nodes{root};
    for (const QJsonValue& child : root.value(QStringLiteral("children")).toArray())
        nodes += Nodes(child.toObject());
    return nodes;
}

Listener::Listener(qint64 pid)
{
    m_client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_client.start(kPython, {kClient, QStringLiteral("listen"), QString::number(pid)});
    const bool settled = QTest::qWaitFor(
        [&] {
            Read();
            return m_ready || m_client.state() == QProcess::NotRunning;
        },
        kDeadlineMs);
    m_ready = settled && m_ready;
}

Listener::~Listener()
{
    m_client.kill();
    m_client.waitForFinished();
}

void Listener::Read()
{
    while (m_client.canReadLine()) {
        const QByteArray line = m_client.readLine().trimmed();
        if (line == "ready") {
            m_ready = true;
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            m_events.append(document.object());
    }
}

QList<QJsonObject> Listener::Events()
{
    QCoreApplication::processEvents();
    Read();
    return m_events;
}

Press::Press(qint64 pid, const QString& role, const QString& name)
{
    m_client.setProcessChannelMode(QProcess::MergedChannels);
    m_client.start(kPython, {kClient, QStringLiteral("press"), QString::number(pid), role, name});
}

Press::~Press()
{
    if (m_client.state() != QProcess::NotRunning) {
        m_client.kill();
        m_client.waitForFinished();
    }
}

QString Press::Answer()
{
    m_output += m_client.readAll();
    return QString::fromUtf8(m_output).trimmed();
}

} // namespace atspi
