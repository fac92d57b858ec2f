// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela program ended at any moment of its wallpaper changes, as a
// session ends it: a log-out, the session manager or an uninstall sends
// SIGTERM, SIGHUP or SIGINT, and a session that does not wait sends SIGKILL.
// What the desktop shows, the stored bitmap and the image the list goes on
// from must agree afterwards, so that the next log-on shows the picture the
// user last saw and the next change does not show it again.
#include <sys/stat.h>

#include <csignal>
#include <optional>
#include <sched.h>
#include <string>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "engine/settings/ProductFolders.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "platform/core/RegistryStore.h"
#include "platform/image/Image.h"
#include "tests/app/process/InstanceAnswer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 20000;
constexpr int kImages = 6;

void StoreInt(const QString& section, const QString& name, uint32_t value)
{
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteDword(kProductKey + "\\" + section, name, value));
}

// The colour of picture i: far enough from each other and from black (a
// wallpaper without image) to tell every picture from the others.
QRgb PictureColour(int i)
{
    return qRgb(40 + 35 * i, 220 - 30 * i, (90 + 70 * i) % 256);
}

// A user who changes the wallpaper every second from a list of large
// pictures in ascending order (large, so that a change takes a while and an
// end often falls inside one), with nothing else that reaches outside the
// test.
void MakeUserWithRapidChanges(const TestEnv& env)
{
    ASSERT_TRUE(QDir().mkpath(env.DataHome() + "/Kestrune/Orvela"));
    StoreInt("Settings", "NewVersionsCheckAuto", 0);
    StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
    StoreInt("Wallpapers", "Schedule", 1);
    StoreInt("Wallpapers", "UpdateSecondInterval", 1);
    const QString folder = env.Root() + "/pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < kImages; ++i) {
        QImage picture(2000, 1500, QImage::Format_RGB32);
        picture.fill(PictureColour(i));
        ASSERT_TRUE(picture.save(folder + QString("/%1.png").arg(i), "PNG"));
    }
    CWallpaperThemeList list;
    list.paths = {CWallpaperPath(WallpaperPathTypeFolder, folder)};
    list.wallpaperCycle = WallpaperCycleAscending;
    ASSERT_TRUE(list.SavePaths(QStringLiteral("Orvela")));
    ASSERT_TRUE(list.SaveParameters(QStringLiteral("Orvela")));
}

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

// Started as the session starts it, hidden in the tray; waits until its
// start is done.
void StartAtLogOn(const TestEnv& env, QProcess& program)
{
    program.setProcessEnvironment(ProgramEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, {"/startup"});
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(AnswersOnTheSocket(env, kDeadlineMs)) << "the program does not answer";
}

// The centre pixel of an image, or nothing.
std::optional<QRgb> Centre(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

std::optional<QRgb> BitmapCentre()
{
    CxImage bitmap;
    if (!bitmap.LoadImageFile(GetDesktopWallpaperBmpPath(), ImageTypeBmp))
        return std::nullopt;
    const RgbQuad pixel = bitmap.GetImagePixel(bitmap.GetImageWidth() / 2, bitmap.GetImageHeight() / 2);
    return qRgb(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue);
}

// The colour of the picture the list goes on from; black while it names none.
std::optional<QRgb> ListColour()
{
    CWallpaperThemeList list;
    if (!list.LoadParameters(QStringLiteral("Orvela")))
        return std::nullopt;
    if (list.lastWallpaperImagePath.isEmpty())
        return qRgb(0, 0, 0);
    bool ok = false;
    const int i = QFileInfo(list.lastWallpaperImagePath).baseName().toInt(&ok);
    if (!ok || i < 0 || i >= kImages)
        return std::nullopt;
    return PictureColour(i);
}

std::string Describe(const std::optional<QRgb>& colour)
{
    return colour ? QString::number(*colour & 0xFFFFFFu, 16).toStdString() : std::string("nothing");
}

// Nothing of the program is left in the runtime folder: neither its socket
// nor its marker would stand in the next start's way.
QStringList LeftInRuntimeFolder(const TestEnv& env)
{
    return QDir(env.RuntimeDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

struct FileIdentity
{
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileIdentity& other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> Identity(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_ino, st.st_mtim};
}

// Waits, looking as often as it can, until a new bitmap has been written:
// the moment a change has its picture on the desktop and in the file but
// may not have told the list yet.
bool WaitForNewBitmap(int timeoutMs)
{
    const QString bitmap = GetDesktopWallpaperBmpPath();
    const std::optional<FileIdentity> before = Identity(bitmap);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (Identity(bitmap) != before)
            return true;
        sched_yield();
    }
    return false;
}

// When in the program's changes the end comes.
enum class Moment
{
    AfterDelay,      // at a time that moves through the change's cycle
    AsBitmapChanges, // just as a change has written its bitmap
};

void WaitForMoment(Moment moment, int round)
{
    if (moment == Moment::AsBitmapChanges) {
        WaitForNewBitmap(5000);
        return;
    }
    // Spread over more than one change's cycle (a second and its work).
    QTest::qWait(300 + (round * 97) % 1400);
}

class EndOfSession : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.IsRunning());
        ASSERT_NO_FATAL_FAILURE(MakeUserWithRapidChanges(m_env));
    }

    // Screen, bitmap and list show the same picture.
    void ExpectAllAgree(const char* when)
    {
        SCOPED_TRACE(when);
        const std::optional<QRgb> bitmap = BitmapCentre();
        const std::optional<QRgb> list = ListColour();
        const std::optional<QRgb> screen = Centre(XvfbServer::GrabRootWindow());
        if (!bitmap) {
            // Ended before its first change: nothing was written, and the
            // list goes on from no picture either.
            const std::string listSays = Describe(list);
            EXPECT_TRUE(listSays == "nothing" || listSays == "0")
                << "no bitmap, but the list goes on from the picture " << listSays;
            return;
        }
        EXPECT_EQ(Describe(list), Describe(bitmap)) << "the list goes on from another picture than the bitmap's";
        EXPECT_EQ(Describe(screen), Describe(bitmap)) << "the screen shows another picture than the bitmap";
    }

    TestEnv m_env;
    XvfbServer m_x{640, 480};
};

// SIGTERM, SIGHUP and SIGINT, each at many moments of rapid changes: the
// program ends as the tray's Exit ends it.
TEST_F(EndOfSession, AnEndSignalAtAnyMomentEndsTheProgramCleanlyWithAllInStep)
{
    const int endSignals[] = {SIGTERM, SIGHUP, SIGINT};
    constexpr int kRounds = 18;
    for (int round = 0; round < kRounds; ++round) {
        const int signal = endSignals[round % 3];
        const Moment moment = round % 2 == 0 ? Moment::AfterDelay : Moment::AsBitmapChanges;
        SCOPED_TRACE(QString("round %1, signal %2, %3")
                         .arg(round)
                         .arg(signal)
                         .arg(moment == Moment::AfterDelay ? "after a delay" : "as the bitmap changes")
                         .toStdString());
        QProcess program;
        ASSERT_NO_FATAL_FAILURE(StartAtLogOn(m_env, program));
        WaitForMoment(moment, round);
        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(kDeadlineMs)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "killed by the signal";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(LeftInRuntimeFolder(m_env).join(", ").toStdString(), "");
        ASSERT_NO_FATAL_FAILURE(ExpectAllAgree("after the end"));
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty()) << m_env.MessageBoxLines().join('\n').toStdString();
}

// SIGKILL at many moments: nothing runs at the end, so the next start makes
// the list agree with the bitmap it shows.
TEST_F(EndOfSession, AfterAKillTheNextStartShowsThePictureTheListGoesOnFrom)
{
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        const Moment moment = round % 2 == 0 ? Moment::AsBitmapChanges : Moment::AfterDelay;
        SCOPED_TRACE(QString("round %1, %2")
                         .arg(round)
                         .arg(moment == Moment::AfterDelay ? "after a delay" : "as the bitmap changes")
                         .toStdString());
        StoreInt("Wallpapers", "Schedule", 1);
        QProcess killed;
        ASSERT_NO_FATAL_FAILURE(StartAtLogOn(m_env, killed));
        WaitForMoment(moment, round);
        killed.kill();
        ASSERT_TRUE(killed.waitForFinished(kDeadlineMs));

        // The next log-on, without changes of its own, ended cleanly.
        StoreInt("Wallpapers", "Schedule", 0);
        QProcess next;
        ASSERT_NO_FATAL_FAILURE(StartAtLogOn(m_env, next));
        next.terminate();
        ASSERT_TRUE(next.waitForFinished(kDeadlineMs));
        ASSERT_NO_FATAL_FAILURE(ExpectAllAgree("after the next start"));
        if (HasFailure())
            break;
    }
}

} // namespace
