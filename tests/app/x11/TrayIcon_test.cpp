// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela program in a notification area (trayer on a private X
// server): its icon is there, a double click shows the main window, and Exit
// from the icon's menu ends the program and takes the icon away.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "TestEnv.h"
#include "TestWait.h"
#include "TrayHost.h"
#include "XvfbServer.h"
#include "platform/core/RegistryStore.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kSettingsKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 20000;

int VisibleMainWindows(const XvfbServer& x)
{
    QString output;
    x.run("xdotool", {"search", "--onlyvisible", "--name", "^Orvela$"}, &output);
    return int(output.split('\n', Qt::SkipEmptyParts).size());
}

// Windows of the process with this id that are shown on the X server (Qt
// marks every window, menus too, with its process id): a menu that opens adds
// one.
int VisibleWindowsOf(const XvfbServer& x, qint64 pid)
{
    QString output;
    x.run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}, &output);
    return int(output.split('\n', Qt::SkipEmptyParts).size());
}

} // namespace

TEST(OrvelaTray, TheTrayIconShowsTheWindowAndItsMenuEndsTheProgram)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Settings", "NewVersionsCheckAuto", 0));
    ASSERT_TRUE(user.WriteDword(kSettingsKey + "\\Wallpapers", "Schedule", 0));
    XvfbServer x(1024, 768);
    ASSERT_TRUE(x.isRunning());

    QProcess tray;
    tray.start("trayer",
               {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "24"});
    ASSERT_TRUE(tray.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(WaitUntil(
        [&] {
            QString panels;
            x.run("xdotool", {"search", "--name", "^panel$"}, &panels);
            return !panels.trimmed().isEmpty();
        },
        kDeadlineMs));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, {"/startup"});
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));

    ASSERT_TRUE(WaitUntil([&] { return TrayIconPosition(x).has_value(); }, kDeadlineMs)) << "no icon in the tray";
    EXPECT_EQ(VisibleMainWindows(x), 0);
    // The user looks where the icon is before each click: the tray may still
    // be laying its icons out.
    const auto moveToIcon = [&] {
        const std::optional<QPoint> icon = TrayIconPosition(x);
        const QPoint at = icon.value_or(QPoint(0, 0));
        return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y())};
    };

    // A double click on the icon shows the main window. Clicks of a loaded
    // machine may come too slowly for a double click: the user tries again.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        x.run("xdotool", moveToIcon() + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
        shown = WaitUntil([&] { return VisibleMainWindows(x) == 1; }, 5000);
    }
    EXPECT_TRUE(shown) << "the main window was not shown";

    // Exit is the last item of the icon's menu.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        const int windows = VisibleWindowsOf(x, program.processId());
        x.run("xdotool", moveToIcon() + QStringList{"click", "3"});
        if (!WaitUntil([&] { return VisibleWindowsOf(x, program.processId()) > windows; }, 5000))
            continue; // the menu did not open: the user clicks again
        x.run("xdotool", {"key", "Up"});
        x.run("xdotool", {"key", "Return"});
        ended = program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "Exit did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(TrayIconPosition(x).has_value());

    tray.terminate();
    if (!tray.waitForFinished(5000))
        tray.kill();
}
