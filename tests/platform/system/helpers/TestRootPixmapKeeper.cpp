// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A program that sets the root window's background the way desktop programs
// and setters do: a pixmap made on a connection of its own that is kept after
// that connection closes (RetainPermanent), named in _XROOTPMAP_ID and
// ESETROOT_PMAP_ID. It prints the pixmap's id. With --keep it runs on and
// draws with the pixmap now and then, as caja does, until its standard input
// closes; it ends with 3 when the pixmap went away under it. Without --keep
// it ends at once, as a finished setter. The pixmap is 16 x 16 pixels of
// 0x336699, or of the root window's size with --root-size.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr unsigned long kColour = 0x336699;

bool g_lost = false;

int OnError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadDrawable || error->error_code == BadPixmap)
        g_lost = true;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool keep = false;
    bool rootSize = false;
    for (int i = 1; i < argc; ++i) {
        keep = keep || std::strcmp(argv[i], "--keep") == 0;
        rootSize = rootSize || std::strcmp(argv[i], "--root-size") == 0;
    }
    XSetErrorHandler(OnError);
    Display* maker = XOpenDisplay(nullptr);
    if (!maker)
        return 2;
    const Window root = DefaultRootWindow(maker);
    const int screen = DefaultScreen(maker);
    const unsigned width = rootSize ? static_cast<unsigned>(DisplayWidth(maker, screen)) : 16;
    const unsigned height = rootSize ? static_cast<unsigned>(DisplayHeight(maker, screen)) : 16;
    const Pixmap pixmap = XCreatePixmap(maker, root, width, height, static_cast<unsigned>(DefaultDepth(maker, screen)));
    GC gc = XCreateGC(maker, pixmap, 0, nullptr);
    XSetForeground(maker, gc, kColour);
    XFillRectangle(maker, pixmap, gc, 0, 0, width, height);
    XFreeGC(maker, gc);
    const unsigned long id = pixmap;
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        XChangeProperty(maker, root, XInternAtom(maker, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
    XSetWindowBackgroundPixmap(maker, root, pixmap);
    XClearWindow(maker, root);
    XSetCloseDownMode(maker, RetainPermanent);
    XCloseDisplay(maker);
    std::printf("%lu\n", id);
    std::fflush(stdout);
    if (!keep)
        return 0;

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    GC copy = XCreateGC(display, window, 0, nullptr);
    for (;;) {
        XCopyArea(display, pixmap, window, copy, 0, 0, 16, 16, 0, 0);
        XSync(display, False);
        if (g_lost)
            return 3;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 50) > 0) {
            char c;
            if (read(STDIN_FILENO, &c, 1) <= 0)
                return 0;
        }
    }
}
