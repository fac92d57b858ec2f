// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/startup/InstanceServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace {

const QByteArray kCheckValidity = QByteArrayLiteral("CMainFrame_CheckAppValidity");
const QByteArray kShowMainWindow = QByteArrayLiteral("CMainFrame_ShowMainWindow");
constexpr qint64 kMaxLine = 256;

// A folder only this user can enter, as `lstat` sees it (a link is never
// followed): made here with mode 0700 when missing.
bool IsPrivateFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

QString RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    // The name in the temporary folder is one anyone can guess: another
    // local user who made it first could answer in this user's name (the
    // program would end at every start) or remove the marker (two programs
    // would run). It is used only when it is this user's own private folder.
    const QString shared = QDir::tempPath() + QStringLiteral("/orvela-") + QDir::home().dirName();
    if (IsPrivateFolder(shared))
        return shared;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(u'/'))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString own = cache + QStringLiteral("/orvela-runtime");
    const bool usable = IsPrivateFolder(own);
    // Said once for each folder in a process (the name is looked up often).
    static QMutex mutex;
    static QSet<QString> said;
    QMutexLocker locker(&mutex);
    if (!said.contains(shared + own)) {
        said.insert(shared + own);
        if (usable) {
            std::fprintf(stderr, "Orvela: the folder \"%s\" is not this user's private folder; using \"%s\" instead.\n",
                         QFile::encodeName(shared).constData(), QFile::encodeName(own).constData());
        } else {
            std::fprintf(stderr,
                         "Orvela: neither \"%s\" nor \"%s\" is this user's private folder; another start of "
                         "Orvela cannot be recognised.\n",
                         QFile::encodeName(shared).constData(), QFile::encodeName(own).constData());
        }
    }
    return usable ? own : QString();
}

} // namespace

QString InstanceServerName()
{
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Orvela.instance");
}

std::unique_ptr<QLockFile> CreateRunningMarker()
{
    // Without a private folder the marker cannot be made (an empty name):
    // the socket alone decides then.
    const QString folder = RuntimeFolder();
    auto marker = std::make_unique<QLockFile>(
        folder.isEmpty() ? QString() : folder + QStringLiteral("/ORVELA-K7Q2-M4XD-9PLN-R3TV-W8HC.lock"));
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
