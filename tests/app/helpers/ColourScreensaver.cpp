// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A stand-in screensaver that paints one known colour, so that a test can
// tell from the screen's pixels whether its preview is seen. Run as
// "NAME /p WINDOW" it maps a child window of WINDOW that fills it, as a
// Windows screensaver's preview does, and runs until it is ended. Run as
// "NAME /s" it maps a window of that colour over the whole screen (above
// every other window, as a screensaver's is; a window that the window manager
// places, when ORVELA_TEST_SCREENSAVER_MANAGED is set) and runs until it is
// ended. With ORVELA_TEST_SCREENSAVER_REMAP set it is deaf to SIGTERM and
// maps and raises its window again every few milliseconds, whoever unmaps
// or covers it. The
// colour is red, or the one named by ORVELA_TEST_SCREENSAVER_COLOUR (RRGGBB
// in hex).
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <poll.h>

#include <X11/Xlib.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fullScreen = argc >= 2 && (std::strcmp(argv[1], "/s") == 0 || std::strcmp(argv[1], "/S") == 0);
    const bool preview = argc >= 3 && (std::strcmp(argv[1], "/p") == 0 || std::strcmp(argv[1], "/P") == 0);
    if (!fullScreen && !preview)
        return 2;
    unsigned long colour = 0xFF0000;
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts
    if (const char* named = std::getenv("ORVELA_TEST_SCREENSAVER_COLOUR"))
        colour = std::strtoul(named, nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XSetErrorHandler(IgnoreErrors);
    Window window = 0;
    if (fullScreen) {
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes{};
        // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing sets the environment
        attributes.override_redirect = std::getenv("ORVELA_TEST_SCREENSAVER_MANAGED") ? False : True;
        attributes.background_pixel = colour;
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(DisplayWidth(display, screen)),
                               unsigned(DisplayHeight(display, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, window);
    } else {
        const Window parent = std::strtoul(argv[2], nullptr, 10);
        XWindowAttributes attributes{};
        if (parent == 0 || !XGetWindowAttributes(display, parent, &attributes))
            return 2;
        window = XCreateSimpleWindow(display, parent, 0, 0, unsigned(attributes.width), unsigned(attributes.height), 0,
                                     colour, colour);
        XMapWindow(display, window);
    }
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing sets the environment
    if (std::getenv("ORVELA_TEST_SCREENSAVER_REMAP")) {
        std::signal(SIGTERM, SIG_IGN);
        for (;;) {
            ::poll(nullptr, 0, 3);
            XMapRaised(display, window);
            XFlush(display);
        }
    }
    // The window lives as long as this connection: until the program is ended.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
