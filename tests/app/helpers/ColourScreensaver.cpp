// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A stand-in screensaver that paints one known colour, so that a test can
// tell from the screen's pixels whether its preview is seen. Run as
// "NAME /p WINDOW" it maps a child window of WINDOW that fills it, as a
// Windows screensaver's preview does, and runs until it is ended. The colour
// is red, or the one named by ORVELA_TEST_SCREENSAVER_COLOUR (RRGGBB in hex).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "/p") != 0 && std::strcmp(argv[1], "/P") != 0))
        return 2;
    const Window parent = std::strtoul(argv[2], nullptr, 10);
    unsigned long colour = 0xFF0000;
    if (const char* named = std::getenv("ORVELA_TEST_SCREENSAVER_COLOUR"))
        colour = std::strtoul(named, nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display || parent == 0)
        return 2;
    XSetErrorHandler(IgnoreErrors);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, parent, &attributes))
        return 2;
    const Window child = XCreateSimpleWindow(display, parent, 0, 0, unsigned(attributes.width),
                                             unsigned(attributes.height), 0, colour, colour);
    XMapWindow(display, child);
    XSync(display, False);
    std::printf("%lu\n", child);
    std::fflush(stdout);
    // The window lives as long as this connection: until the program is ended.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
