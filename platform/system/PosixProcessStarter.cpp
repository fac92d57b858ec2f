// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/PosixProcessStarter.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include "platform/system/CommandLine.h"
#include "platform/system/ProcessFamily.h"
#include "platform/system/X11WindowCloser.h"

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): declared by POSIX
extern char** environ;

namespace {

// Output of RunForOutput() beyond this is dropped: the programs it runs
// answer with a few lines.
constexpr qsizetype kMaxOutput = qsizetype{4} * 1024 * 1024;

// The arguments as the C strings that exec takes, ending in a null pointer.
class ArgumentVector
{
  public:
    explicit ArgumentVector(const QStringList& argv)
    {
        m_args.reserve(static_cast<size_t>(argv.size()));
        for (const QString& a : argv)
            m_args.push_back(a.toLocal8Bit());
        for (QByteArray& a : m_args)
            m_pointers.push_back(a.data());
        m_pointers.push_back(nullptr);
    }
    char* const* Get() { return m_pointers.data(); }

  private:
    std::vector<QByteArray> m_args;
    std::vector<char*> m_pointers;
};

// Spawns `file` (searched on PATH when it holds no '/') with argv, in a new
// process group (unless ownGroup is false), with default signal handling, an
// empty signal mask and only descriptors 0, 1 and 2. stdoutFd, when not -1,
// becomes the child's output and stdin then reads /dev/null.
pid_t Spawn(const QString& file, const QStringList& argv, int stdoutFd = -1, bool ownGroup = true)
{
    if (file.isEmpty())
        return -1;
    const QByteArray path = QFile::encodeName(file);
    ArgumentVector args(argv);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    const bool searchPath = !path.contains('/');
    const auto pid = static_cast<pid_t>(StartRecordedChild([&]() -> qint64 {
        pid_t started = -1;
        const int error = searchPath ? posix_spawnp(&started, path.constData(), &actions, &attr, args.Get(), environ)
                                     : posix_spawn(&started, path.constData(), &actions, &attr, args.Get(), environ);
        return error == 0 ? started : -1;
    }));
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Like Spawn, for a tool whose answer the caller waits for (stdoutFd is its
// output), in its own process group: the tool is killed when the caller
// (the thread that waits for it) ends, so that it never outlives a caller
// ended in the middle of its work (a log-out, a kill). Left alone, such a tool goes on with a
// request nobody waits for: pcmanfm's --set-wallpaper, once its desktop has
// ended, becomes pcmanfm's running instance, shows "Desktop manager is not
// active." over the desktop, never ends, and takes over the desktop of the
// next pcmanfm started.
pid_t SpawnTool(const QString& file, const QStringList& argv, int stdoutFd)
{
    if (file.isEmpty())
        return -1;
    const QString resolved = file.contains(u'/') ? file : QStandardPaths::findExecutable(file);
    if (resolved.isEmpty())
        return -1;
    // Everything the child needs is made before the fork: between fork and
    // exec it calls only async-signal-safe functions.
    const QByteArray path = QFile::encodeName(resolved);
    ArgumentVector args(argv);
    const pid_t parent = ::getpid();
    // Written to by the child only when its exec fails; closed by the exec.
    int execFailed[2];
    if (::pipe2(execFailed, O_CLOEXEC) != 0)
        return -1;

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal) {
            if (signal != SIGKILL && signal != SIGSTOP)
                ::sigaction(signal, &defaultAction, nullptr);
        }
        sigset_t mask;
        sigemptyset(&mask);
        ::sigprocmask(SIG_SETMASK, &mask, nullptr); // NOLINT(concurrency-mt-unsafe): the forked child has one thread
        // The caller may have ended before this line: then end at once.
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent || devNull < 0 ||
            ::dup2(stdoutFd, STDOUT_FILENO) < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(execFailed[1], 3) < 0 ||
            ::fcntl(3, F_SETFD, FD_CLOEXEC) != 0)
            ::_exit(127);
        ::close_range(4, ~0U, 0);
        ::execve(path.constData(), args.Get(), environ);
        const char failed = 1;
        [[maybe_unused]] const ssize_t written = ::write(3, &failed, 1);
        ::_exit(127);
    }
    ::close(execFailed[1]);
    if (pid < 0) {
        ::close(execFailed[0]);
        return -1;
    }
    // A tool is never an orphan of a program that this process ends.
    StartRecordedChild([pid] { return qint64{pid}; });
    char failed = 0;
    ssize_t n = 0;
    do
        n = ::read(execFailed[0], &failed, 1);
    while (n < 0 && errno == EINTR);
    ::close(execFailed[0]);
    if (n > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ForgetStartedChild(pid);
        return -1;
    }
    return pid;
}

ProcessWait FromStatus(int status)
{
    if (WIFEXITED(status))
        return {ProcessWait::State::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status))
        return {ProcessWait::State::Signalled, WTERMSIG(status)};
    return {ProcessWait::State::Failed, 0};
}

// How long the processes of a program may take to go once they got SIGKILL.
constexpr int kKilledGroupMs = 2000;

// The processes of a program that is being ended, followed from one look to
// the next: one seen once stays counted while it lives (known by its start
// time), even where it can no longer be found below the program.
class Family
{
  public:
    explicit Family(pid_t pid) : m_pid(pid) {}

    // The program itself has ended and been reaped: its number may be given
    // out again, so only its group and what was seen of it count.
    void ProgramEnded() { m_running = false; }

    // The members that live now.
    QList<qint64> Live()
    {
        for (const qint64 member : ProcessFamily(m_pid)) {
            if (!m_seen.contains(member))
                m_seen.insert(member, ProcessStartTime(member));
        }
        QList<qint64> live;
        for (auto it = m_seen.begin(); it != m_seen.end();) {
            if (it.value() != 0 && ProcessStartTime(it.key()) == it.value()) {
                live.append(it.key());
                ++it;
            } else {
                it = m_seen.erase(it);
            }
        }
        return live;
    }

    // Sends the signal to every member; SIGTERM only to those that have not
    // had it yet.
    void Signal(int signal)
    {
        if (m_running && ::kill(-m_pid, signal) != 0)
            ::kill(m_pid, signal);
        for (const qint64 member : Live()) {
            if (signal == SIGTERM && m_terminated.contains(member))
                continue;
            ::kill(static_cast<pid_t>(member), signal);
            if (signal == SIGTERM)
                m_terminated.insert(member);
        }
    }

  private:
    pid_t m_pid;
    bool m_running = true;
    QHash<qint64, quint64> m_seen;
    QSet<qint64> m_terminated;
};

// Ends what is left of a program once the program itself has ended: what it
// started may ignore the signal that ended it, never have got one (the
// program ended by itself), or have left its group. SIGTERM (to those that
// had none), graceMs to go, then SIGKILL. True when nothing is left.
bool EndRestOfFamily(Family& family, int graceMs)
{
    QDeadlineTimer deadline(graceMs);
    for (;;) {
        if (family.Live().isEmpty())
            return true;
        family.Signal(SIGTERM);
        if (deadline.hasExpired())
            break;
        QThread::msleep(25);
    }
    QDeadlineTimer killed(kKilledGroupMs);
    for (;;) {
        family.Signal(SIGKILL);
        QThread::msleep(10);
        if (family.Live().isEmpty())
            return true;
        if (killed.hasExpired())
            return false;
    }
}

} // namespace

namespace {

// Start and StartInCallersGroup: a Windows-style command line.
ProcessId StartCommandLine(const QString& program, const QString& commandLine, bool ownGroup)
{
    QStringList argv = SplitWindowsCommandLine(commandLine);
    // A program file named without a folder is taken from the current folder,
    // not searched on PATH, as with the Windows call this stands in for.
    QString file = program;
    if (!file.isEmpty() && !file.contains(u'/'))
        file.prepend(QStringLiteral("./"));
    if (file.isEmpty())
        file = argv.value(0);
    if (argv.isEmpty())
        argv << program;
    return {Spawn(file, argv, -1, ownGroup)};
}

} // namespace

ProcessId PosixProcessStarter::Start(const QString& program, const QString& commandLine)
{
    return StartCommandLine(program, commandLine, true);
}

ProcessId PosixProcessStarter::StartInCallersGroup(const QString& program, const QString& commandLine)
{
    return StartCommandLine(program, commandLine, false);
}

ProcessId PosixProcessStarter::StartArgs(const QString& program, const QStringList& arguments)
{
    return {Spawn(program, QStringList{program} + arguments)};
}

ProcessId PosixProcessStarter::StartArgsInCallersGroup(const QString& program, const QStringList& arguments)
{
    return {Spawn(program, QStringList{program} + arguments, -1, false)};
}

ProcessWait PosixProcessStarter::Wait(ProcessId id, int timeoutMs)
{
    const ProcessWait result = WaitAndReap(id, timeoutMs);
    if (result.Finished())
        ForgetStartedChild(id.value);
    return result;
}

ProcessWait PosixProcessStarter::WaitAndReap(ProcessId id, int timeoutMs)
{
    if (!id.IsValid())
        return {};
    const pid_t pid = static_cast<pid_t>(id.value);
    int status = 0;
    if (timeoutMs < 0) {
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, 0);
            if (r == pid)
                return FromStatus(status);
            if (r < 0 && errno != EINTR)
                return {};
        }
    }
    // With a limit: look at the process now and then, more rarely the longer
    // it runs (1 ms up to 25 ms), until the deadline.
    QDeadlineTimer deadline(timeoutMs);
    unsigned long pause = 1;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return FromStatus(status);
        if (r < 0 && errno != EINTR)
            return {};
        if (deadline.hasExpired())
            return {ProcessWait::State::TimedOut, 0};
        QThread::msleep(std::min<unsigned long>(pause, static_cast<unsigned long>(deadline.remainingTime()) + 1));
        pause = std::min<unsigned long>(pause * 2, 25);
    }
}

bool PosixProcessStarter::End(ProcessId id, int graceMs)
{
    if (!id.IsValid())
        return false;
    const pid_t pid = static_cast<pid_t>(id.value);
    const int grace = std::max(graceMs, 0);
    Family family(pid);

    // The program was started as the leader of its own group (unless it
    // runs in its caller's), whose number is its own: whatever it started is
    // ended with it, also when the program itself has already ended (and
    // been reaped), since a process id is not given out again while a group
    // of that number still has members.
    const ProcessWait state = Wait(id, 0);
    if (state.state != ProcessWait::State::TimedOut) {
        const bool gone = state.Finished() || errno == ECHILD;
        family.ProgramEnded();
        return EndRestOfFamily(family, grace) && gone;
    }
    // Who is there before anything ends: what the program started is
    // orphaned when it ends.
    family.Live();

    if (RequestCloseWindowsOfProcess(id.value) > 0) {
        if (Wait(id, grace).state != ProcessWait::State::TimedOut) {
            family.ProgramEnded();
            return EndRestOfFamily(family, grace);
        }
    }
    // Every member hears it, so what the program started ends with it.
    family.Signal(SIGTERM);
    if (Wait(id, grace).state != ProcessWait::State::TimedOut) {
        family.ProgramEnded();
        return EndRestOfFamily(family, grace);
    }
    family.Signal(SIGKILL);
    const bool ended = Wait(id, -1).Finished();
    family.ProgramEnded();
    return EndRestOfFamily(family, grace) && ended;
}

QList<qint64> PosixProcessStarter::ProcessesOf(ProcessId id)
{
    return id.IsValid() ? ProcessFamily(id.value) : QList<qint64>();
}

std::optional<QByteArray> PosixProcessStarter::RunForOutput(const QString& program, const QStringList& arguments,
                                                            int timeoutMs)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = SpawnTool(program, QStringList{program} + arguments, fds[1]);
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    QByteArray output;
    QDeadlineTimer deadline(timeoutMs < 0 ? -1 : timeoutMs);
    bool timedOut = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int wait = deadline.isForever() ? -1 : static_cast<int>(deadline.remainingTime());
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            timedOut = true;
            break;
        }
        if (r < 0)
            break;
        char buffer[8192];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (output.size() < kMaxOutput)
            output.append(buffer, std::min<qsizetype>(n, kMaxOutput - output.size()));
    }
    ::close(fds[0]);
    const ProcessId id{pid};
    if (timedOut) {
        End(id, 500);
        return std::nullopt;
    }
    const int remaining = deadline.isForever() ? -1 : static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
    const ProcessWait result = Wait(id, remaining);
    if (result.state == ProcessWait::State::TimedOut) {
        End(id, 500);
        return std::nullopt;
    }
    if (result.state != ProcessWait::State::Exited || result.code != 0)
        return std::nullopt;
    return output;
}
