// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/system/CommandLine.h"
#include "platform/system/PosixProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

class Processes : public ::testing::Test
{
  protected:
    // A shell script in a folder with blanks in its name.
    QString Script(const QString& name, const QByteArray& body)
    {
        const QString path = env.WriteFile("folder with blanks/" + name, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList ArgvWritten() const
    {
        QFile file(ArgvFile());
        if (!file.open(QIODevice::ReadOnly))
            return {"<no argv file>"};
        QStringList result;
        for (const QByteArray& part : file.readAll().split('\0'))
            result << QString::fromUtf8(part);
        result.removeLast(); // after the last terminator
        return result;
    }

    QString ArgvFile() const { return env.Root() + "/argv.bin"; }

    TestEnv env;
    PosixProcessStarter starter;
};

TEST_F(Processes, RunsTheProgramWithoutAShell)
{
    const QString saver = Script("my saver.scr", "printf '%s\\0' \"$0\" \"$@\" > \"$ARGV_OUT\"\n");
    env.Set("ARGV_OUT", ArgvFile());
    const struct
    {
        const char* tail;
        QStringList expected;
    } cases[] = {
        {" /s", {"/s"}},
        {" /p 1234", {"/p", "1234"}},
        // Nothing a shell would act on is acted on.
        {" $HOME `id` ; rm -rf x | y > z", {"$HOME", "`id`", ";", "rm", "-rf", "x", "|", "y", ">", "z"}},
        {" \"a b\" c\\\"d \\\\srv\\share", {"a b", "c\"d", "\\\\srv\\share"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        QFile::remove(ArgvFile());
        const QString line = "\"" + saver + "\"" + QString::fromUtf8(c.tail);
        const ProcessId id = starter.Start(saver, line);
        ASSERT_TRUE(id.IsValid());
        const ProcessWait result = starter.Wait(id, 10000);
        EXPECT_EQ(result.state, ProcessWait::State::Exited);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(ArgvWritten(), QStringList{saver} + c.expected);
    }
    // Without a separate program, the first token of the line is run.
    QFile::remove(ArgvFile());
    const ProcessId id = starter.Start({}, JoinWindowsCommandLine({saver, "/s"}));
    ASSERT_TRUE(id.IsValid());
    EXPECT_TRUE(starter.Wait(id, 10000).Finished());
    EXPECT_EQ(ArgvWritten(), QStringList({saver, "/s"}));
}

TEST_F(Processes, ReportsExitCodesAndStartFailures)
{
    const ProcessId id = starter.StartArgs(Script("seven.sh", "exit 7\n"), {});
    ASSERT_TRUE(id.IsValid());
    const ProcessWait result = starter.Wait(id);
    EXPECT_EQ(result.state, ProcessWait::State::Exited);
    EXPECT_EQ(result.code, 7);
    // Reaped: waiting again fails instead of hanging.
    EXPECT_EQ(starter.Wait(id, 100).state, ProcessWait::State::Failed);

    EXPECT_FALSE(starter.Start(env.Root() + "/missing.scr", "\"" + env.Root() + "/missing.scr\" /s").IsValid());
    EXPECT_FALSE(starter.Start({}, "").IsValid());
    // A program file without a folder is not looked up on PATH.
    EXPECT_FALSE(starter.Start("printf", "printf x").IsValid());
    const QString notExecutable = env.WriteFile("plain.txt", "text");
    EXPECT_FALSE(starter.StartArgs(notExecutable, {}).IsValid());
    EXPECT_FALSE(starter.Wait({}, 100).Finished());
}

TEST_F(Processes, WaitsWithATimeLimit)
{
    const ProcessId id = starter.StartArgs(Script("long.sh", "sleep 30\n"), {});
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(starter.Wait(id, 50).state, ProcessWait::State::TimedOut);
    EXPECT_EQ(starter.Wait(id, 0).state, ProcessWait::State::TimedOut);
    EXPECT_TRUE(starter.End(id, 2000));
    EXPECT_NE(::kill(static_cast<pid_t>(id.value), 0), 0);
}

void IgnoreSignal(int) {}

TEST_F(Processes, WaitGoesOnWhenASignalInterruptsIt)
{
    struct sigaction action = {};
    action.sa_handler = IgnoreSignal; // without SA_RESTART: waitpid returns EINTR
    struct sigaction old = {};
    sigaction(SIGUSR1, &action, &old);

    const ProcessId id = starter.StartArgs(Script("short.sh", "sleep 0.3\nexit 3\n"), {});
    ASSERT_TRUE(id.IsValid());
    std::atomic<bool> done{false};
    const pthread_t waiter = pthread_self();
    std::thread interrupter([&] {
        while (!done) {
            pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const ProcessWait unlimited = starter.Wait(id);
    done = true;
    interrupter.join();
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(unlimited.state, ProcessWait::State::Exited);
    EXPECT_EQ(unlimited.code, 3);
}

TEST_F(Processes, EndsAProgramThatIgnoresTermination)
{
    const QString stubborn = Script("stubborn.sh", "trap '' TERM\necho started > \"$READY\"\n"
                                                   "while :; do sleep 0.05; done\n");
    env.Set("READY", env.Root() + "/ready");
    const ProcessId id = starter.StartArgs(stubborn, {});
    ASSERT_TRUE(id.IsValid());
    // Let it install its trap first.
    ASSERT_EVENTUALLY(QFile::exists(env.Root() + "/ready"), 5000);
    EXPECT_EQ(starter.Wait(id, 300).state, ProcessWait::State::TimedOut);
    ::kill(static_cast<pid_t>(id.value), SIGTERM);
    EXPECT_EQ(starter.Wait(id, 200).state, ProcessWait::State::TimedOut); // really ignores it

    EXPECT_TRUE(starter.End(id, 200));
    EXPECT_NE(::kill(static_cast<pid_t>(id.value), 0), 0); // gone and reaped
    // Its children went with it: the process group empties (the orphaned
    // children are reaped by init, which may take a moment).
    EXPECT_EVENTUALLY(::kill(-static_cast<pid_t>(id.value), 0) != 0, 5000);
}

// True while the process runs (an ended one that nobody has reaped yet does
// not count).
bool Runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) != "Z";
}

// What a program started in its process group goes when the program is
// ended, also when the program itself has ended first (by itself, or of the
// SIGTERM that its helper ignores).
TEST_F(Processes, EndingAProgramEndsWhatItLeftInItsGroup)
{
    struct Case
    {
        const char* name;
        QByteArray script;
        bool endsByItself; // before End is called
    };
    const QByteArray startHelper = "sleep 300 &\necho $! > \"$HELPER\"\n";
    const Case cases[] = {
        {"the program ends of SIGTERM, its helper ignores it",
         "trap '' TERM\n" + startHelper + "trap - TERM\necho ready > \"$READY\"\nwhile :; do sleep 0.05; done\n",
         false},
        {"the program ended by itself, its helper runs on", startHelper + "exit 0\n", true},
        {"the program ended by itself, its helper ignores SIGTERM", "trap '' TERM\n" + startHelper + "exit 0\n", true},
    };
    env.Set("HELPER", env.Root() + "/helper");
    env.Set("READY", env.Root() + "/ready");
    const auto helperPid = [&] {
        QFile file(env.Root() + "/helper");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.Root() + "/helper");
        QFile::remove(env.Root() + "/ready");
        const ProcessId id = starter.StartArgs(Script("leaves-a-helper.sh", c.script), {});
        ASSERT_TRUE(id.IsValid());
        if (c.endsByItself) {
            ASSERT_TRUE(starter.Wait(id, 20000).Finished());
        } else {
            ASSERT_EVENTUALLY(QFile::exists(env.Root() + "/ready"), 20000);
        }
        ASSERT_EVENTUALLY(helperPid() > 0, 20000);
        const qint64 helper = helperPid();
        ASSERT_TRUE(Runs(helper));

        EXPECT_TRUE(starter.End(id, 200));
        EXPECT_FALSE(Runs(helper)) << "the helper runs on";
        ::kill(pid_t(helper), SIGKILL);
    }
}

TEST_F(Processes, CollectsTheOutputOfATool)
{
    EXPECT_EQ(starter.RunForOutput(Script("hello.sh", "printf 'hello %s' \"$1\"\n"), {"a b"}),
              std::optional<QByteArray>("hello a b"));
    EXPECT_EQ(starter.RunForOutput(Script("fails.sh", "echo partial; exit 1\n"), {}), std::nullopt);
    EXPECT_EQ(starter.RunForOutput(Script("hangs.sh", "sleep 30\n"), {}, 200), std::nullopt);
    EXPECT_EQ(starter.RunForOutput(env.Root() + "/missing", {}), std::nullopt);
    // Searched on PATH when given without a folder.
    EXPECT_EQ(starter.RunForOutput("printf", {"%s", "x"}), std::optional<QByteArray>("x"));
}

// A caller ended while it waits for a tool (a log-out, a kill) takes the
// tool with it: the tool never goes on with a request nobody waits for.
TEST_F(Processes, AToolEndsWithItsCaller)
{
    const QString pidFile = env.Root() + "/tool.pid";
    const QString tool = Script("waits.sh", "echo $$ > \"$1.part\" && mv \"$1.part\" \"$1\"\nexec sleep 60\n");
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        PosixProcessStarter own;
        own.RunForOutput(tool, {pidFile}, 120000);
        ::_exit(0);
    }
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(pidFile); }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t toolPid = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
    ASSERT_GT(toolPid, 0);
    ::kill(caller, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(caller, &status, 0), caller);
    // Gone, or a zombie left for whoever adopted it.
    const bool ended = WaitUntil([&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(toolPid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close < 0 || text.mid(close + 2, 1) == "Z";
    });
    EXPECT_TRUE(ended) << "the tool " << toolPid << " outlived its caller";
    if (!ended)
        ::kill(toolPid, SIGKILL);
}

} // namespace
