// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/InstanceServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {

const QByteArray kCheckValidity = QByteArrayLiteral("CMainFrame_CheckAppValidity");
const QByteArray kShowMainWindow = QByteArrayLiteral("CMainFrame_ShowMainWindow");
constexpr qint64 kMaxLine = 256;

QString RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    const QString folder = QDir::tempPath() + QStringLiteral("/orvela-") + QDir::home().dirName();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

} // namespace

QString InstanceServerName()
{
    return RuntimeFolder() + QStringLiteral("/Orvela.instance");
}

std::unique_ptr<QLockFile> CreateRunningMarker()
{
    auto marker =
        std::make_unique<QLockFile>(RuntimeFolder() + QStringLiteral("/ORVELA-K7Q2-M4XD-9PLN-R3TV-W8HC.lock"));
    // Never stale by age: only a holder that no longer runs gives it up.
    marker->setStaleLockTime(0);
    return marker;
}

InstanceClaim ClaimInstance(QLockFile& marker, quint32 handshakeAnswer, int patienceMs)
{
    // One question must not use up the whole patience.
    constexpr int kQuestionMs = 1500;
    constexpr int kPauseMs = 200;
    const QDeadlineTimer patience(patienceMs);
    for (;;) {
        if (marker.tryLock(0)) {
            // A program that answers although it does not hold the marker (an
            // older build) still counts as the running one.
            if (ActivateRunningInstance(handshakeAnswer, kQuestionMs)) {
                marker.unlock();
                return InstanceClaim::HandedOver;
            }
            return InstanceClaim::Claimed;
        }
        if (marker.error() != QLockFile::LockFailedError) {
            // The marker cannot be made at all (no runtime folder): the
            // socket alone decides.
            return ActivateRunningInstance(handshakeAnswer, kQuestionMs) ? InstanceClaim::HandedOver
                                                                         : InstanceClaim::Claimed;
        }
        if (ActivateRunningInstance(handshakeAnswer, kQuestionMs))
            return InstanceClaim::HandedOver;
        if (patience.hasExpired())
            return InstanceClaim::NoAnswer;
        QThread::msleep(kPauseMs);
    }
}

bool ActivateRunningInstance(quint32 handshakeAnswer, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceServerName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kCheckValidity + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kMaxLine) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    bool ok = false;
    const quint32 value = answer.left(answer.indexOf('\n')).trimmed().toUInt(&ok);
    if (!ok || value != handshakeAnswer)
        return false;
    socket.write(kShowMainWindow + '\n');
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

CInstanceServer::CInstanceServer(quint32 handshakeAnswer, QObject* parent) : QObject(parent), m_answer(handshakeAnswer)
{
}

CInstanceServer::~CInstanceServer() = default;

bool CInstanceServer::Listen()
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceServer::OnNewConnection);
    const QString name = InstanceServerName();
    // Listening binds a new socket and renames it over the path, replacing
    // a live one without a word: look first. A socket that accepts a
    // connection belongs to a program that still runs, even when it does
    // not answer; only one that refuses is left over and taken.
    if (QFileInfo::exists(name)) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(name);
    }
    return m_server->listen(name);
}

void CInstanceServer::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CInstanceServer::OnReadyRead(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine).trimmed();
        if (line == kCheckValidity) {
            socket->write(QByteArray::number(m_answer) + '\n');
            socket->flush();
        } else if (line == kShowMainWindow) {
            emit showMainWindowRequested();
        }
    }
    // A peer that sends an endless line is not listened to any further.
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort();
}
