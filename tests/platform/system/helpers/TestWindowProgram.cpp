// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A program with one X window, for the tests of ending processes: it ignores
// SIGTERM, announces its window with _NET_WM_PID and WM_DELETE_WINDOW, and
// writes <folder>/ready once the window exists. On a close request it writes
// <folder>/closed and ends - or, with --stubborn, writes <folder>/asked and
// runs on.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

void Touch(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "w"))
        std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    const bool stubborn = argc > 2 && std::strcmp(argv[2], "--stubborn") == 0;
    std::signal(SIGTERM, SIG_IGN);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 30, 0, 0, 0);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XMapWindow(display, window);
    XSync(display, False);
    Touch(folder + "/ready");
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            if (!stubborn) {
                Touch(folder + "/closed");
                XCloseDisplay(display);
                return 0;
            }
            Touch(folder + "/asked");
        }
    }
}
