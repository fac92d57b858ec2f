// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// One program per user when the running one does not answer: a second start
// while the first is stopped never runs beside it nor takes its socket, and
// a start that waits takes over when the silent program ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "app/frame/MainFrame.h"
#include "platform/core/RegistryStore.h"
#include "tests/app/process/InstanceAnswer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 30000;

void QuietSettings()
{
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteDword(kProductKey + "\\Settings", "NewVersionsCheckAuto", 0));
    ASSERT_TRUE(user.WriteDword(kProductKey + "\\Wallpapers", "Schedule", 0));
    ASSERT_TRUE(user.WriteDword(kProductKey + "\\NewWallpapersDialog", "CheckForNewWallpapers", 0));
}

// A program started hidden in the tray, under the offscreen platform.
void Start(QProcess& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, {"/startup"});
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
}

// The program's last place: the cache folder in the home folder of the
// password database (below the test's root, which stands for "/").
QString PasswordHomeCache(const TestEnv& env)
{
    const passwd* entry = ::getpwuid(::geteuid()); // NOLINT(concurrency-mt-unsafe): read once, on the test thread
    return env.Root() + QFile::decodeName(entry ? entry->pw_dir : "/") + QString("/.cache/orvela-%1").arg(::geteuid());
}

// The user id of the process listening on a local socket; -1 when nobody
// listens there.
qint64 ListenerUid(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd < 0 || size_t(native.size()) >= sizeof address.sun_path) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    qint64 uid = -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
            uid = credentials.uid;
    }
    ::close(fd);
    return uid;
}

// A program of another user (uid 65534) listening on a path, answering every
// question with Orvela's handshake: what another local user could leave in
// a folder they can write. Bound as root, then the process becomes the other
// user before it listens (the peer credentials are taken then).
class ForeignListener
{
  public:
    explicit ForeignListener(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(native.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const QByteArray answer = QByteArray::number(CMainFrame::kHandshakeAnswer) + '\n';
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        // The child: system calls only.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::unlink(address.sun_path);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(address.sun_path, 0777) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(1);
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                continue;
            char buffer[256];
            while (::read(client, buffer, sizeof buffer) > 0) {
                if (::write(client, answer.constData(), size_t(answer.size())) < 0)
                    break;
            }
            ::close(client);
        }
    }
    ~ForeignListener()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool Started() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
};

class SingleInstanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        QuietSettings();
        Start(m_first);
        // Stopped once its start is done (it answers then): stopped halfway,
        // it could hold the settings' lock that every start waits for.
        ASSERT_TRUE(AnswersOnTheSocket(m_env, kDeadlineMs)) << "the first program does not answer";
        // Stopped: its socket still accepts connections, but nobody answers.
        ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGSTOP), 0);
    }

    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_first.processId()), SIGCONT);
            m_first.terminate();
            m_first.waitForFinished(kDeadlineMs);
        }
    }

    TestEnv m_env;
    QProcess m_first;
};

TEST_F(SingleInstanceTest, ASecondStartWhileTheFirstIsStoppedEndsWithAMessageAndLeavesItsSocket)
{
    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs)) << "the second start runs beside the stopped one";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    const QStringList boxes = m_env.MessageBoxLines();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().contains("already running but does not respond")) << boxes.first().toStdString();

    // Once the first program runs again, it is still the one a start reaches:
    // the second start neither replaced nor removed its socket.
    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGCONT), 0);
    QProcess third;
    Start(third);
    ASSERT_TRUE(third.waitForFinished(kDeadlineMs));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1) << "the third start did not reach the first program";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, AStartThatWaitsOnASilentProgramTakesOverWhenItEnds)
{
    QProcess second;
    Start(second);
    // The silent program ends while the second start waits for it.
    EXPECT_FALSE(second.waitForFinished(1000));
    m_first.kill();
    ASSERT_TRUE(m_first.waitForFinished(kDeadlineMs));

    // The second start becomes the program: it holds the marker, answers
    // the next start, and showed no message.
    ASSERT_TRUE(WaitUntil(
        [&] {
            QLockFile marker(m_env.RuntimeDir() + "/ORVELA-K7Q2-M4XD-9PLN-R3TV-W8HC.lock");
            qint64 pid = 0;
            QString host, application;
            return marker.getLockInfo(&pid, &host, &application) && pid == second.processId();
        },
        kDeadlineMs))
        << "the second start did not take the marker";
    QProcess third;
    Start(third);
    ASSERT_TRUE(third.waitForFinished(kDeadlineMs));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs));
}

// Without the session's runtime folder (su, startx without logind) the
// program's folder in the temporary folder has a name anyone can guess.
// Another local user who made it first, with a program of theirs answering
// there, must neither make this user's start end silently nor let two of
// this user's programs run at once.
TEST(SingleInstanceWithoutRuntimeFolder, AFolderOfSomeoneElseIsNotUsed)
{
    struct Case
    {
        const char* name;
        // Turns the folder the other program made into what another user
        // could have left there.
        std::function<void(const QString& folder, const QString& tmp)> prepare;
        // Giving a folder to another user takes root.
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a folder another user owns",
         [](const QString& folder, const QString&) {
             const QByteArray native = QFile::encodeName(folder);
             ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
             ASSERT_EQ(::chown((native + "/Orvela.instance").constData(), 65534, 65534), 0);
         },
         true},
        {"a link to a folder",
         [](const QString& folder, const QString& tmp) {
             ASSERT_TRUE(QDir().rename(folder, tmp + "/elsewhere"));
             ASSERT_TRUE(QFile::link(tmp + "/elsewhere", folder));
         }},
        {"a folder open to everyone",
         [](const QString& folder, const QString&) {
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("left out: %s (giving a folder to another user takes root)\n", c.name);
            continue;
        }
        TestEnv env;
        env.Set("XDG_RUNTIME_DIR", QString());
        ASSERT_TRUE(QDir(env.RuntimeDir()).removeRecursively());
        const QString tmp = env.Root() + "/tmp";
        ASSERT_TRUE(QDir().mkpath(tmp));
        const QString guessed = tmp + QString("/orvela-%1").arg(::geteuid());
        const QString fallback = PasswordHomeCache(env);
        // The user's home folder (of the password database) is there; its
        // cache folder is not yet.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QFileInfo(fallback).path()).path()));
        QuietSettings();

        // The other user's program, listening in the guessed folder.
        QProcess other;
        Start(other);
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(guessed + "/Orvela.instance"); }, kDeadlineMs));
        c.prepare(guessed, tmp);

        QProcess mine;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        mine.setProcessEnvironment(environment);
        mine.setReadChannel(QProcess::StandardError);
        mine.start(kProgram, {"/startup"});
        ASSERT_TRUE(mine.waitForStarted(kDeadlineMs));
        EXPECT_TRUE(WaitUntil(
            [&] { return QFileInfo::exists(fallback + "/Orvela.instance") || mine.state() == QProcess::NotRunning; },
            kDeadlineMs))
            << "this user's program does not listen in a private folder";
        EXPECT_EQ(mine.state(), QProcess::Running) << "this user's start ended";

        // One line says where the program went instead.
        QByteArray said;
        EXPECT_TRUE(WaitUntil(
            [&] {
                mine.waitForReadyRead(100);
                said += mine.readAllStandardError();
                return said.contains(QFile::encodeName(fallback));
            },
            kDeadlineMs))
            << said.constData();
        EXPECT_TRUE(said.contains(QFile::encodeName(guessed))) << said.constData();
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);

        // A second start of this user's reaches this user's program.
        QProcess again;
        Start(again);
        ASSERT_TRUE(again.waitForFinished(kDeadlineMs)) << "two of this user's programs run at once";
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_EQ(mine.state(), QProcess::Running);
        EXPECT_TRUE(env.MessageBoxLines().isEmpty()) << env.MessageBoxLines().join('\n').toStdString();

        for (QProcess* program : {&mine, &other}) {
            program->terminate();
            EXPECT_TRUE(program->waitForFinished(kDeadlineMs));
        }
    }
}

// A program started with an environment of its own: the system's with the
// changes given (an empty value removes the variable).
void StartWith(QProcess& program, const QMap<QString, QString>& changes, const QStringList& arguments = {"/startup"})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isEmpty())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, arguments);
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
}

// The same user starts the program twice, once from the session and once
// from su, sudo or a launcher that cleans the environment: one program runs,
// whatever each start's XDG_RUNTIME_DIR, HOME and TMPDIR say.
TEST(SingleInstanceAcrossEnvironments, TwoStartsOfOneUserAreOneProgram)
{
    struct Case
    {
        const char* name;
        bool sessionRuntimeFolder; // the log-in manager made /run/user/<uid>
        // Each start's changes to the environment; "@shared" and "@theirs"
        // name folders the test makes (open to everyone, another user's).
        QMap<QString, QString> first, second;
        // The log-in manager makes /run/user/<uid> between the starts.
        bool folderAppears = false;
    };
    const Case cases[] = {
        {"the second start has no XDG_RUNTIME_DIR", true, {}, {{"XDG_RUNTIME_DIR", ""}}},
        {"the first start has none", true, {{"XDG_RUNTIME_DIR", ""}}, {}},
        {"the second start's folder is another user's", true, {}, {{"XDG_RUNTIME_DIR", "@theirs"}}},
        {"the second start's folder is open to everyone", true, {}, {{"XDG_RUNTIME_DIR", "@shared"}}},
        {"a cleaned environment: no HOME, TMPDIR or XDG_RUNTIME_DIR",
         true,
         {},
         {{"XDG_RUNTIME_DIR", ""}, {"HOME", ""}, {"TMPDIR", ""}, {"XDG_CACHE_HOME", ""}}},
        {"no session folder; a private runtime folder elsewhere, then none",
         false,
         {{"XDG_RUNTIME_DIR", "@private"}},
         {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", "@shared"}}},
        {"started from su, then the user logs in", false, {{"XDG_RUNTIME_DIR", ""}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        QuietSettings();
        if (!c.sessionRuntimeFolder) {
            ASSERT_TRUE(QDir(env.RuntimeDir()).removeRecursively());
        }
        const QString shared = env.Root() + "/shared";
        const QString theirs = env.Root() + "/theirs";
        const QString mine = env.Root() + "/private";
        for (const QString& folder : {shared, theirs, mine})
            ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0700), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        }
        const auto resolve = [&](QMap<QString, QString> changes) {
            for (QString& value : changes) {
                if (value == "@shared")
                    value = shared;
                else if (value == "@theirs")
                    value = theirs;
                else if (value == "@private")
                    value = mine;
            }
            return changes;
        };

        QProcess first;
        ASSERT_NO_FATAL_FAILURE(StartWith(first, resolve(c.first)));
        // Running: the first start holds the marker somewhere.
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const QString& folder : {env.RuntimeDir(), env.Root() + QString("/tmp/orvela-%1").arg(::geteuid()),
                                              PasswordHomeCache(env)}) {
                    if (ListenerUid(folder + "/Orvela.instance") == qint64(::geteuid()))
                        return true;
                }
                return first.state() == QProcess::NotRunning;
            },
            kDeadlineMs));
        ASSERT_EQ(first.state(), QProcess::Running) << "the first start ended";
        if (c.folderAppears) {
            ASSERT_TRUE(QDir().mkpath(env.RuntimeDir()));
            ASSERT_EQ(::chmod(QFile::encodeName(env.RuntimeDir()).constData(), 0700), 0);
        }

        QProcess second;
        ASSERT_NO_FATAL_FAILURE(StartWith(second, resolve(c.second)));
        EXPECT_TRUE(second.waitForFinished(kDeadlineMs)) << "two programs of one user run at once";
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_TRUE(env.MessageBoxLines().isEmpty()) << env.MessageBoxLines().join('\n').toStdString();

        for (QProcess* program : {&second, &first}) {
            if (program->state() != QProcess::NotRunning) {
                program->terminate();
                EXPECT_TRUE(program->waitForFinished(kDeadlineMs));
            }
        }
    }
}

// Another local user's program answers Orvela's handshake where this user's
// start might look: in an XDG_RUNTIME_DIR that others can write, or even on
// the program's own socket path. It is never believed: this user's program
// keeps running, takes its place, and later starts reach it.
TEST(SingleInstanceAcrossUsers, AnotherUsersListenerIsNeverBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a listener as another user";
    struct Case
    {
        const char* name;
        // The runtime folder the start is given, and where the other user's
        // program listens ("@own": the program's own socket path).
        const char* runtimeFolder;
        mode_t mode;
        uid_t owner;
    };
    const Case cases[] = {
        {"a runtime folder open to everyone", "shared", 01777, 0},
        {"a runtime folder of another user's", "theirs", 0700, 65534},
        {"the program's own socket path", "@own", 0700, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        QuietSettings();
        QString folder = env.RuntimeDir();
        QMap<QString, QString> changes;
        if (QString(c.runtimeFolder) != "@own") {
            folder = env.Root() + "/" + c.runtimeFolder;
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.owner, c.owner), 0);
            changes.insert("XDG_RUNTIME_DIR", folder);
        }
        const QString path = folder + "/Orvela.instance";
        ForeignListener listener(path);
        ASSERT_TRUE(listener.Started());
        ASSERT_TRUE(WaitUntil([&] { return ListenerUid(path) == 65534; }, kDeadlineMs));

        QProcess program;
        ASSERT_NO_FATAL_FAILURE(StartWith(program, changes));
        const QString own = env.RuntimeDir() + "/Orvela.instance";
        EXPECT_TRUE(
            WaitUntil([&] { return ListenerUid(own) == 0 || program.state() != QProcess::Running; }, kDeadlineMs));
        ASSERT_EQ(program.state(), QProcess::Running) << "this user's start ended";
        EXPECT_EQ(ListenerUid(own), 0) << "this user's program does not listen on its own path";

        // A later start reaches this user's program, and ends.
        QProcess again;
        ASSERT_NO_FATAL_FAILURE(StartWith(again, changes));
        EXPECT_TRUE(again.waitForFinished(kDeadlineMs)) << "two programs of one user run at once";
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_EQ(program.state(), QProcess::Running);
        EXPECT_TRUE(env.MessageBoxLines().isEmpty()) << env.MessageBoxLines().join('\n').toStdString();

        program.terminate();
        EXPECT_TRUE(program.waitForFinished(kDeadlineMs));
    }
}

// Another local user who can reach the program's socket (here: the test
// opens the folder and the socket to everyone) gets no answer, and cannot
// make this user's main window appear.
TEST(SingleInstanceAcrossUsers, AStartOfAnotherUserIsNotAnswered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    TestEnv env;
    QuietSettings();
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartWith(program, {}));
    const QString path = env.RuntimeDir() + "/Orvela.instance";
    ASSERT_TRUE(WaitUntil([&] { return ListenerUid(path) == 0; }, kDeadlineMs));
    // The way there opened to others (the test's temporary folders are
    // private), and put back afterwards.
    QList<QPair<QByteArray, mode_t>> opened;
    for (QString folder = env.RuntimeDir(); folder != "/" && !folder.isEmpty(); folder = QFileInfo(folder).path()) {
        struct stat st
        {
        };
        const QByteArray native = QFile::encodeName(folder);
        if (::stat(native.constData(), &st) == 0 && (st.st_mode & 0011) != 0011) {
            opened.append({native, mode_t(st.st_mode & 07777)});
            ASSERT_EQ(::chmod(native.constData(), (st.st_mode & 07777) | 0011), 0);
        }
    }
    const auto restore = qScopeGuard([&] {
        for (const auto& [folder, mode] : opened)
            ::chmod(folder.constData(), mode);
    });
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);

    // The other user's client: its exit status says what it got.
    enum Outcome
    {
        NoAnswer = 0,
        Answered = 1,
        NotConnected = 2,
        TimedOut = 3,
    };
    const auto ask = [&](uid_t uid) {
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child: system calls only.
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(NotConnected);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(NotConnected);
            const char question[] = "CMainFrame_CheckAppValidity\n";
            if (::write(fd, question, sizeof question - 1) < 0)
                ::_exit(NotConnected);
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 10000) <= 0)
                ::_exit(TimedOut);
            char buffer[64];
            ::_exit(::read(fd, buffer, sizeof buffer) > 0 ? Answered : NoAnswer);
        }
        int status = -1;
        EXPECT_TRUE(WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, kDeadlineMs));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(ask(65534), NoAnswer) << "another user's start was answered";
    // The same question of this user's is answered.
    EXPECT_EQ(ask(0), Answered);
    EXPECT_EQ(program.state(), QProcess::Running);

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(kDeadlineMs));
}

// True when a live process holds the lock of the program's marker. Only
// looked at: a free lock is given back at once.
bool MarkerHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Fills the file system of a folder until nothing more can be written.
void Fill(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC);
}

// The previous session's program died without a word (SIGKILL, a lost X
// server, the power) on a machine without /run/user/<uid>: its lock stays
// in the folder in /tmp. The log-on start takes it over and runs, even when
// that folder can no longer be written, and says nothing.
TEST(SingleInstanceAfterALostSession, TheLockLeftByAKilledProgramIsTakenOver)
{
    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* name;
        // Why the row cannot show anything here; null when it can.
        const char* skipped;
        bool fullFileSystem; // /tmp is a small file system, full once the program ran
        // What else happened to the folder and its lock after the program died.
        std::function<void(const QString& folder, const QString& lock)> after;
    };
    const Case cases[] = {
        {"a killed program", nullptr, false, [](const QString&, const QString&) {}},
        {"a folder that can no longer be written", root ? "root writes whatever the folder's mode" : nullptr, false,
         [](const QString& folder, const QString&) {
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
         }},
        {"a full file system", root ? nullptr : "mounting a small file system needs root", true,
         [](const QString& folder, const QString&) { Fill(QFileInfo(folder).path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.skipped) {
            std::printf("Row not run here: %s (%s)\n", c.name, c.skipped);
            continue;
        }
        TestEnv env;
        env.Set("XDG_RUNTIME_DIR", QString());
        ASSERT_TRUE(QDir(env.RuntimeDir()).removeRecursively());
        const QString tmp = env.Root() + "/tmp";
        const QByteArray tmpNative = QFile::encodeName(tmp);
        if (c.fullFileSystem) {
            if (::mount("tmpfs", tmpNative.constData(), "tmpfs", 0, "size=64k,mode=1777") != 0) {
                std::printf("Row not run here: %s (no tmpfs: %s)\n", c.name, qPrintable(qt_error_string(errno)));
                continue;
            }
        }
        const auto unmount = qScopeGuard([&] {
            if (c.fullFileSystem)
                ::umount2(tmpNative.constData(), MNT_DETACH);
        });
        const QString folder = tmp + QString("/orvela-%1").arg(::geteuid());
        const QString lock = folder + "/ORVELA-K7Q2-M4XD-9PLN-R3TV-W8HC.lock";
        const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0700); });
        QuietSettings();

        QProcess previous;
        Start(previous);
        ASSERT_TRUE(
            WaitUntil([&] { return MarkerHeld(lock) || previous.state() == QProcess::NotRunning; }, kDeadlineMs));
        ASSERT_EQ(previous.state(), QProcess::Running) << "the previous session's program did not start";
        previous.kill();
        ASSERT_TRUE(previous.waitForFinished(kDeadlineMs));
        ASSERT_TRUE(QFileInfo::exists(lock));
        c.after(folder, lock);

        // The log-on start runs: it holds the lock and showed nothing.
        QProcess next;
        Start(next);
        EXPECT_TRUE(WaitUntil([&] { return MarkerHeld(lock) || next.state() == QProcess::NotRunning; }, kDeadlineMs));
        EXPECT_EQ(next.state(), QProcess::Running) << "the start ended";
        EXPECT_TRUE(env.MessageBoxLines().isEmpty()) << env.MessageBoxLines().join('\n').toStdString();
        if (next.state() != QProcess::NotRunning) {
            next.terminate();
            EXPECT_TRUE(next.waitForFinished(kDeadlineMs));
        }
    }
}

// No folder the program could keep its lock and socket in will do: the
// start says so where the user sees it and runs, rather than leaving a
// second program unnoticed without a word.
TEST(SingleInstanceWithoutRuntimeFolder, NoPrivateFolderIsSaidAtTheStart)
{
    const QString runUser = QString("/run/user/%1").arg(::geteuid());
    const QString tmpUser = QString("/tmp/orvela-%1").arg(::geteuid());
    struct Case
    {
        const char* name;
        // Makes the places unusable; returns one that the notice must name.
        std::function<QString(TestEnv& env)> prepare;
    };
    const Case cases[] = {
        {"every folder someone else's or open to everyone",
         [&](TestEnv& env) {
             EXPECT_TRUE(QDir(env.RuntimeDir()).removeRecursively());
             const QString guessed = env.Root() + tmpUser;
             for (const QString& folder : {guessed, PasswordHomeCache(env)}) {
                 EXPECT_TRUE(QDir().mkpath(folder));
                 EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
             }
             return guessed;
         }},
        // Nested so deep that the socket's path does not fit a local
        // socket's address (a home far down a network mount, say): the
        // program cannot listen there, and must not settle there in silence,
        // where no second start could ever reach it. The runtime folder
        // itself is private and there.
        {"every folder too deep for the socket",
         [&](TestEnv& env) {
             // The first length Qt refuses for a socket's path: 107 bytes.
             const qsizetype pad = 107 - (env.Root().size() + 1 + runUser.size() + QString("/Orvela.instance").size());
             EXPECT_GT(pad, 0);
             const QString deep = env.Root() + "/" + QString(std::max<qsizetype>(pad, 1), u'd');
             env.Set("ORVELA_INSTANCE_ROOT", deep);
             EXPECT_TRUE(QDir().mkpath(deep + runUser));
             EXPECT_EQ(::chmod(QFile::encodeName(deep + runUser).constData(), 0700), 0);
             return deep + runUser;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        env.Set("XDG_RUNTIME_DIR", QString());
        const QString named = c.prepare(env);
        QuietSettings();

        QProcess program;
        Start(program);
        EXPECT_TRUE(WaitUntil(
            [&] { return !env.MessageBoxLines().isEmpty() || program.state() == QProcess::NotRunning; }, kDeadlineMs))
            << "the start said nothing";
        const QStringList boxes = env.MessageBoxLines();
        EXPECT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        if (!boxes.isEmpty()) {
            EXPECT_TRUE(boxes.first().contains("no private folder")) << boxes.first().toStdString();
            EXPECT_TRUE(boxes.first().contains(named)) << boxes.first().toStdString();
        }
        EXPECT_EQ(program.state(), QProcess::Running) << "the start ended";
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            EXPECT_TRUE(program.waitForFinished(kDeadlineMs));
        }
    }
}

} // namespace
