// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/startup/InstanceServer.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <QThread>

namespace {

const QByteArray kCheckValidity = QByteArrayLiteral("CMainFrame_CheckAppValidity");
const QByteArray kShowMainWindow = QByteArrayLiteral("CMainFrame_ShowMainWindow");
const QByteArray kDisplayQuestion = QByteArrayLiteral("CMainFrame_Display");
constexpr qint64 kMaxLine = 256;

// The user id of the process at the other end of a local socket (as it was
// when that process connected or started listening); nothing when the
// system cannot say.
std::optional<uid_t> PeerUid(qintptr descriptor)
{
    struct ucred credentials
    {
    };
    socklen_t size = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool IsThisUser(qintptr descriptor)
{
    return PeerUid(descriptor) == ::geteuid();
}

const QString kSocketName = QStringLiteral("/Orvela.instance");

// Whether the program's socket can be made in the folder: a local socket's
// address holds its path in 108 bytes here, and Qt refuses a path of more
// than 106 (measured). A folder nested deeper is passed by like one that is
// not there, so the start goes on to a place where a second start can reach
// it, or says that there is none.
bool SocketFitsIn(const QString& folder)
{
    return QFile::encodeName(folder + kSocketName).size() <= qsizetype(sizeof(sockaddr_un::sun_path)) - 2;
}

enum class FolderState
{
    Private, // this user's own folder, mode 0700, no link
    Missing,
    Foreign, // there, but someone else's, a link, or open to others
};

// A folder only this user can enter, as `lstat` sees it (a link is never
// followed); made here with mode 0700 when missing and `create` is set. One
// the user made read-only (0500) is still private: the marker left there
// can be taken over without writing.
FolderState CheckFolder(const QString& folder, bool create)
{
    const QByteArray native = QFile::encodeName(folder);
    if (create && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return FolderState::Missing;
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return FolderState::Missing;
    const bool ownOnly = (st.st_mode & 07077) == 0 && (st.st_mode & 0500) == 0500;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && ownOnly ? FolderState::Private : FolderState::Foreign;
}

// The places where the program's marker and socket may live, in the order
// they are tried. They depend on the user id alone, never on the start's
// environment: a start from the session (with XDG_RUNTIME_DIR) and one
// from su, sudo or a launcher that cleans the environment must find each
// other. First the session's runtime folder as the log-in manager makes it,
// then a folder of this user's in /tmp, then one in the home folder of the
// password database. (ORVELA_INSTANCE_ROOT stands for "/" in tests.)
struct Place
{
    QString folder;
    bool create;
};

QList<Place> Places()
{
    const uid_t uid = ::geteuid();
    const QString root = qEnvironmentVariable("ORVELA_INSTANCE_ROOT");
    QList<Place> places{{root + QStringLiteral("/run/user/%1").arg(uid), false},
                        {root + QStringLiteral("/tmp/orvela-%1").arg(uid), true}};
    // getpwuid_r: the entry lives in our own buffer, not one shared by threads.
    passwd storage{};
    passwd* entry = nullptr;
    const long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(bufferSize > 0 ? bufferSize : 16384));
    if (::getpwuid_r(uid, &storage, buffer.data(), buffer.size(), &entry) != 0)
        entry = nullptr;
    if (entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        const QString cache = root + QFile::decodeName(entry->pw_dir) + QStringLiteral("/.cache");
        // Made like a cache folder of the user's, when the home has none.
        if (QDir(root + QFile::decodeName(entry->pw_dir)).exists())
            QDir().mkpath(cache);
        places.append({cache + QStringLiteral("/orvela-%1").arg(uid), true});
    }
    return places;
}

QString RuntimeFolder()
{
    QString chosen;
    QStringList passedOver;
    for (const Place& place : Places()) {
        if (!SocketFitsIn(place.folder))
            continue;
        const FolderState state = CheckFolder(place.folder, place.create);
        if (state == FolderState::Private) {
            chosen = place.folder;
            break;
        }
        // Another local user can make the names in /tmp first: such a folder
        // would let them answer in this user's name (the program would end
        // at every start) or remove the marker (two programs would run).
        if (state == FolderState::Foreign)
            passedOver << place.folder;
    }
    if (passedOver.isEmpty() && !chosen.isEmpty())
        return chosen;
    // Said once for each finding in a process (the name is looked up often).
    static QMutex mutex;
    static QSet<QString> said;
    QMutexLocker locker(&mutex);
    const QString finding = passedOver.join(u'\n') + u'\n' + chosen;
    if (!said.contains(finding)) {
        said.insert(finding);
        QStringList quoted;
        for (const QString& folder : passedOver)
            quoted << QStringLiteral("\"%1\"").arg(folder);
        if (!chosen.isEmpty()) {
            std::fprintf(stderr, "Orvela: %s not this user's private folder; using \"%s\" instead.\n",
                         QFile::encodeName(quoted.join(QStringLiteral(" and ")) +
                                           (quoted.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")))
                             .constData(),
                         QFile::encodeName(chosen).constData());
        } else {
            std::fprintf(stderr,
                         "Orvela: no private folder of this user's for the running program (%s); another start of "
                         "Orvela cannot be recognised.\n",
                         QFile::encodeName(quoted.join(QStringLiteral(", "))).constData());
        }
    }
    return chosen;
}

// Reads one line of the answer (without its end); empty when none came.
QByteArray ReadAnswerLine(QLocalSocket& socket, int timeoutMs)
{
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kMaxLine) {
        if (!socket.waitForReadyRead(timeoutMs))
            return {};
        answer += socket.read(kMaxLine);
    }
    return answer.left(answer.indexOf('\n')).trimmed();
}

// Asks one socket. Shown: this user's program answered and was told to show
// its window. Elsewhere: it runs on another display than ownDisplay (named
// in runningDisplay) and is not told to show anything there.
enum class Activation
{
    NoProgram,
    Shown,
    Elsewhere,
};

Activation Activate(const QString& name, quint32 handshakeAnswer, int timeoutMs, const QString& ownDisplay,
                    QString* runningDisplay)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return Activation::NoProgram;
    // Only a program of this user's is believed: another user's listener
    // must not make this start end.
    if (!IsThisUser(socket.socketDescriptor()))
        return Activation::NoProgram;
    socket.write(kCheckValidity + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return Activation::NoProgram;
    bool ok = false;
    const quint32 value = ReadAnswerLine(socket, timeoutMs).toUInt(&ok);
    if (!ok || value != handshakeAnswer)
        return Activation::NoProgram;
    if (runningDisplay) {
        // A window shown on another display (the user's other session)
        // would appear where the user is not.
        socket.write(kDisplayQuestion + '\n');
        socket.waitForBytesWritten(timeoutMs);
        const QString display = QString::fromUtf8(ReadAnswerLine(socket, timeoutMs));
        if (!display.isEmpty() && !IsSameDisplay(display, ownDisplay)) {
            *runningDisplay = display;
            socket.disconnectFromServer();
            return Activation::Elsewhere;
        }
    }
    socket.write(kShowMainWindow + '\n');
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return Activation::Shown;
}

// Asks the program's own place first; then the others, for a program that
// started while the session's runtime folder was not there yet (or is no
// longer).
Activation ActivateAnywhere(quint32 handshakeAnswer, int timeoutMs, QString* runningDisplay)
{
    const QString ownDisplay = qEnvironmentVariable("DISPLAY");
    const QString name = InstanceServerName();
    if (!name.isEmpty()) {
        const Activation found = Activate(name, handshakeAnswer, timeoutMs, ownDisplay, runningDisplay);
        if (found != Activation::NoProgram)
            return found;
    }
    for (const Place& place : Places()) {
        const QString other = place.folder + kSocketName;
        if (other == name || CheckFolder(place.folder, false) != FolderState::Private || !QFileInfo::exists(other))
            continue;
        const Activation found = Activate(other, handshakeAnswer, timeoutMs, ownDisplay, runningDisplay);
        if (found != Activation::NoProgram)
            return found;
    }
    return Activation::NoProgram;
}

InstanceClaim ClaimOf(Activation found)
{
    return found == Activation::Elsewhere ? InstanceClaim::OtherDisplay : InstanceClaim::HandedOver;
}

} // namespace

bool IsSameDisplay(const QString& first, const QString& second)
{
    // ":1", "unix:1", ":1.0" and "localhost:1" all name display 1 of this
    // machine's X server.
    auto normal = [](QString display) {
        display = display.trimmed();
        const qsizetype colon = display.lastIndexOf(u':');
        if (colon < 0)
            return display;
        QString host = display.left(colon);
        QString number = display.mid(colon + 1);
        if (host == QLatin1String("unix") || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
            host.clear();
        if (number.endsWith(QLatin1String(".0")))
            number.chop(2);
        return host + u':' + number;
    };
    return normal(first) == normal(second);
}

QString InstanceServerName()
{
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + kSocketName;
}

CRunningMarker::CRunningMarker(QString path) : m_path(std::move(path)) {}

CRunningMarker::~CRunningMarker()
{
    Unlock();
}

CRunningMarker::Lock CRunningMarker::TryLock()
{
    if (m_fd >= 0)
        return Lock::Held;
    if (m_path.isEmpty())
        return Lock::Unusable;
    const QByteArray native = QFile::encodeName(m_path);
    // A holder that ends removes the file while it still holds it: a start
    // that locked the removed file tries the one that may be there now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never O_EXCL: a file left by an ended program is reused as it is,
        // which needs no space and no right to write in the folder.
        int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return Lock::Unusable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::Unusable;
        }
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return Lock::Unusable;
        }
        if (::lstat(native.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            // Who holds it, as far as it can be written (over the old text
            // first, so that a full disk still takes the shorter one).
            const QByteArray owner =
                QByteArray::number(qint64(::getpid())) + "\nOrvela\n" + QSysInfo::machineHostName().toUtf8() + '\n';
            // Best effort: the lock alone decides; a text that cannot be
            // shortened keeps a tail nobody reads.
            if (::pwrite(fd, owner.constData(), size_t(owner.size()), 0) == owner.size() &&
                ::ftruncate(fd, owner.size()) != 0)
                std::fprintf(stderr, "Orvela: the lock file \"%s\" could not be shortened.\n", native.constData());
            return Lock::Held;
        }
        ::close(fd);
    }
    return Lock::HeldElsewhere;
}

void CRunningMarker::Unlock()
{
    if (m_fd < 0)
        return;
    // A folder that cannot be written keeps the file: the next start takes
    // it over all the same.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

std::unique_ptr<CRunningMarker> CreateRunningMarker()
{
    // Without a private folder the marker cannot be made (an empty name).
    const QString folder = RuntimeFolder();
    return std::make_unique<CRunningMarker>(
        folder.isEmpty() ? QString() : folder + QStringLiteral("/ORVELA-K7Q2-M4XD-9PLN-R3TV-W8HC.lock"));
}

QStringList InstanceFolders()
{
    QStringList folders;
    for (const Place& place : Places())
        folders << place.folder;
    return folders;
}

InstanceClaim ClaimInstance(CRunningMarker& marker, quint32 handshakeAnswer, int patienceMs, QString* runningDisplay)
{
    // One question must not use up the whole patience.
    constexpr int kQuestionMs = 1500;
    constexpr int kPauseMs = 200;
    QString display;
    const QDeadlineTimer patience(patienceMs);
    for (;;) {
        switch (marker.TryLock()) {
        case CRunningMarker::Lock::Held: {
            // A program that answers although it does not hold the marker (an
            // older build) still counts as the running one.
            const Activation found = ActivateAnywhere(handshakeAnswer, kQuestionMs, &display);
            if (found != Activation::NoProgram) {
                marker.Unlock();
                if (runningDisplay)
                    *runningDisplay = display;
                return ClaimOf(found);
            }
            return InstanceClaim::Claimed;
        }
        case CRunningMarker::Lock::Unusable: {
            // No marker at all: the socket alone decides, and the user is
            // told that nothing keeps a second program from running.
            const Activation found = ActivateAnywhere(handshakeAnswer, kQuestionMs, &display);
            if (found == Activation::NoProgram)
                return InstanceClaim::NoPrivatePlace;
            if (runningDisplay)
                *runningDisplay = display;
            return ClaimOf(found);
        }
        case CRunningMarker::Lock::HeldElsewhere: {
            const Activation found = ActivateAnywhere(handshakeAnswer, kQuestionMs, &display);
            if (found != Activation::NoProgram) {
                if (runningDisplay)
                    *runningDisplay = display;
                return ClaimOf(found);
            }
            break;
        }
        }
        if (patience.hasExpired())
            return InstanceClaim::NoAnswer;
        QThread::msleep(kPauseMs);
    }
}

bool ActivateRunningInstance(quint32 handshakeAnswer, int timeoutMs, QString* runningDisplay)
{
    return ActivateAnywhere(handshakeAnswer, timeoutMs, runningDisplay) != Activation::NoProgram;
}

CInstanceServer::CInstanceServer(quint32 handshakeAnswer, QObject* parent)
    : QObject(parent), m_answer(handshakeAnswer), m_display(qEnvironmentVariable("DISPLAY"))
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
    if (name.isEmpty())
        return false;
    // Listening binds a new socket and renames it over the path, replacing
    // a live one without a word: look first. A socket of this user's that
    // accepts a connection belongs to a program that still runs, even when
    // it does not answer; one that refuses is left over, and one of another
    // user's has no business here: both are taken.
    if (QFileInfo::exists(name)) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500) && IsThisUser(probe.socketDescriptor()))
            return false;
        probe.abort();
        QLocalServer::removeServer(name);
    }
    return m_server->listen(name);
}

void CInstanceServer::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Only this user's starts are answered and obeyed.
        if (!IsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
        } else if (line == kDisplayQuestion) {
            socket->write(m_display.toUtf8() + '\n');
            socket->flush();
        } else if (line == kShowMainWindow) {
            emit showMainWindowRequested();
        }
    }
    // A peer that sends an endless line is not listened to any further.
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort();
}
