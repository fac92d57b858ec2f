// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The preview switch of the real Orvela.scr inside a window of this test
// process, on a private X server.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "tests/support/TestEnv.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros (Status, None, Bool) last, after every Qt header.
#include "platform/system/X11Connection.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela.scr");

// A white window of this process, as a settings dialog's preview box is.
// Its background is then taken away, so that whatever the preview draws
// stays in place after the previewing program has ended.
struct HostWindow
{
    explicit HostWindow(X11Connection& connection, int width, int height) : x(connection)
    {
        Display* d = x.GetDisplay();
        window = XCreateSimpleWindow(d, x.Root(), 10, 20, width, height, 0, BlackPixel(d, DefaultScreen(d)),
                                     WhitePixel(d, DefaultScreen(d)));
        XSelectInput(d, window, SubstructureNotifyMask);
        XMapWindow(d, window);
        XSync(d, False);
        XSetWindowBackgroundPixmap(d, window, None);
        XSync(d, False);
    }
    ~HostWindow() { XDestroyWindow(x.GetDisplay(), window); }

    // Counts the pixels of the window that have the colour.
    int Count(unsigned long pixel, int width, int height) const
    {
        XImage* image = XGetImage(x.GetDisplay(), window, 0, 0, width, height, AllPlanes, ZPixmap);
        int n = 0;
        for (int y = 0; image && y < height; ++y)
            for (int xx = 0; xx < width; ++xx)
                n += (XGetPixel(image, xx, y) & 0xFFFFFF) == pixel ? 1 : 0;
        if (image)
            XDestroyImage(image);
        return n;
    }

    X11Connection& x;
    Window window = 0;
};

int RunProgram(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(kProgram, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

TEST(ScreensaverPreview, DrawsABlackChildFillingTheGivenWindow)
{
    TestEnv env;
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(QFileInfo(kProgram).isExecutable());
    X11Connection x;
    ASSERT_TRUE(x);
    constexpr int w = 152, h = 112;
    HostWindow host(x, w, h);
    ASSERT_EQ(host.Count(0xFFFFFF, w, h), w * h);

    ASSERT_EQ(RunProgram({"/p", QString::number(host.window)}), 0);

    EXPECT_EQ(host.Count(0x000000, w, h), w * h);
    // The preview was a child of exactly the window's size.
    bool created = false;
    while (XPending(x.GetDisplay())) {
        XEvent event;
        XNextEvent(x.GetDisplay(), &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == host.window) {
            created = true;
            EXPECT_EQ(event.xcreatewindow.x, 0);
            EXPECT_EQ(event.xcreatewindow.y, 0);
            EXPECT_EQ(event.xcreatewindow.width, w);
            EXPECT_EQ(event.xcreatewindow.height, h);
        }
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

TEST(ScreensaverPreview, WithoutAnIdItPreviewsInTheActiveWindow)
{
    TestEnv env;
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.IsRunning());
    X11Connection x;
    ASSERT_TRUE(x);
    constexpr int w = 60, h = 40;
    HostWindow host(x, w, h);

    // A bare X server has no active window: a preview without parent fails.
    ASSERT_EQ(RunProgram({"/p"}), 0);
    EXPECT_EQ(env.MessageBoxLines(), QStringList({"Orvela|error|Orvela could not be initialized."}));
    EXPECT_EQ(host.Count(0xFFFFFF, w, h), w * h);

    const unsigned long active = host.window;
    XChangeProperty(x.GetDisplay(), x.Root(), x.GetAtom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    XSync(x.GetDisplay(), False);
    ASSERT_EQ(RunProgram({"-p"}), 0);
    EXPECT_EQ(host.Count(0x000000, w, h), w * h);
    EXPECT_EQ(env.MessageBoxLines().size(), 1);
}

TEST(ScreensaverPreview, ABadWindowIdEndsSilently)
{
    TestEnv env;
    XvfbServer server(320, 240);
    ASSERT_TRUE(server.IsRunning());
    for (const char* id : {"1", "4242", "123456789", "4294967295", "99999999999999999999"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RunProgram({"/p", id}), 0);
    }
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

} // namespace
