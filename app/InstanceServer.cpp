// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/InstanceServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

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
    marker->setStaleLockTime(0);
    marker->tryLock(0);
    return marker;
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
    if (m_server->listen(name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // The socket file is there: take it over only when nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(name);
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
