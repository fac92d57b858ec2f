// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// One program per user when the running one does not answer: a second start
// while the first is stopped never runs beside it nor takes its socket, and
// a start that waits takes over when the silent program ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>

#include "TestEnv.h"
#include "TestWait.h"
#include "platform/core/RegistryStore.h"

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

class SingleInstanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        QuietSettings();
        Start(m_first);
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(m_env.RuntimeDir() + "/Orvela.instance"); }, kDeadlineMs))
            << "the first program does not listen";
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

// Without XDG_RUNTIME_DIR (su, startx without logind) the program's folder
// in the temporary folder has a name anyone can guess. Another local user
// who made it first, with a program of theirs answering there, must neither
// make this user's start end silently nor let two of this user's programs
// run at once.
TEST(SingleInstanceWithoutRuntimeFolder, AFolderOfSomeoneElseIsNotUsed)
{
    struct Case
    {
        const char* name;
        // Turns the folder the other program made into what another user
        // could have left there.
        std::function<void(const QString& folder, const QString& tmp)> prepare;
    };
    const Case cases[] = {
        {"a folder another user owns",
         [](const QString& folder, const QString&) {
             const QByteArray native = QFile::encodeName(folder);
             ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
             ASSERT_EQ(::chown((native + "/Orvela.instance").constData(), 65534, 65534), 0);
         }},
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
        TestEnv env;
        env.Set("XDG_RUNTIME_DIR", QString());
        env.Set("XDG_CACHE_HOME", env.Home() + "/.cache");
        const QString tmp = env.Root() + "/tmp";
        ASSERT_TRUE(QDir().mkpath(tmp));
        const QString guessed = tmp + "/orvela-home";
        const QString fallback = env.Home() + "/.cache/orvela-runtime";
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

} // namespace
