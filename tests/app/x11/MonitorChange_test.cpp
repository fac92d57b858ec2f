// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela program on a private X server whose monitors change while
// it runs: the wallpaper is composed again over the new virtual desktop,
// unless the user switched that off.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTest>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kSettingsKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 20000;

// Reads the size from the image header without decoding the pixels. A missing or unreadable file
// gives an invalid size, which equals no expected one, so a caller that polls just tries again.
QSize BitmapSize(const TestEnv& env)
{
    QImageReader reader(env.DataHome() + "/Kestrune/Orvela/Desktop Wallpaper.bmp");
    return reader.size();
}

} // namespace

TEST(OrvelaMonitors, AnAddedMonitorRecomposesTheWallpaperOverTheNewDesktop)
{
    // Environment, X server and process are locals of the loop body, so the second pass does not
    // reuse the first one's objects.
    for (const bool updateAfterChange : {true, false}) {
        SCOPED_TRACE(updateAfterChange ? "update after a change" : "setting off");
        TestEnv env;
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Settings", "NewVersionsCheckAuto", 0));
        ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Wallpapers", "Schedule", 0));
        ASSERT_TRUE(
            user.WriteDword(kSettingsKey + "\\Wallpapers", "UpdateResolutionChanged", updateAfterChange ? 1 : 0));
        // The wallpaper an earlier session left, which the start at log-on
        // shows at once: then the program runs with the first monitor.
        const QString bmp = env.DataHome() + "/Kestrune/Orvela/Desktop Wallpaper.bmp";
        const QRgb colour = qRgb(200, 40, 90);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(bmp).path()));
        // As large as the first monitor alone, so the file's size later tells whether it was
        // composed again.
        QImage earlier(1920, 1080, QImage::Format_RGB888);
        earlier.fill(colour);
        ASSERT_TRUE(earlier.save(bmp, "BMP"));
        ASSERT_TRUE(user.WriteString("Control Panel\\Desktop", "Wallpaper", bmp));
        // Wide enough for both monitors from the start: 1920 + 1024 = 2944. Only the monitor list
        // changes later.
        XvfbServer x(2944, 1080);
        ASSERT_TRUE(x.IsRunning());
        ASSERT_TRUE(x.AddMonitor("*LEFT", 1920, 1080, 0, 0, "screen"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(kProgram, {"/startup"});
        ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
        // The second monitor must not appear before this, or the program could start with both and
        // see no change. BMP keeps the colour exactly, so one pixel compared for equality is
        // enough.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QImage root = XvfbServer::GrabRootWindow();
                return !root.isNull() && root.pixel(10, 10) == colour;
            },
            kDeadlineMs))
            << "the stored wallpaper was not shown at start";

        // Placed right of the first with bottoms level, 312 + 768 = 1080, so both together span
        // 2944x1080.
        ASSERT_TRUE(x.AddMonitor("RIGHT", 1024, 768, 1920, 312));
        if (updateAfterChange) {
            EXPECT_TRUE(WaitUntil([&] { return BitmapSize(env) == QSize(2944, 1080); }, kDeadlineMs));
        } else {
            // The old size is already there, so polling for it would succeed at once; a fixed wait
            // gives a recomposition time to show.
            QTest::qWait(1500);
            EXPECT_EQ(BitmapSize(env), QSize(1920, 1080));
        }
        // A program that had died would also leave the bitmap unchanged.
        EXPECT_EQ(program.state(), QProcess::Running);
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kDeadlineMs));
    }
}
