// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A screensaver program for the tests of input right after a start: its
// first act is a move of the mouse by one pixel, as the mouse itself would
// send it (XTest), within a millisecond or so of its start. Then it appends
// its process id to the file $SAVER_LOG names and runs until it is ended.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

int main()
{
    if (Display* display = XOpenDisplay(nullptr)) {
        XTestFakeRelativeMotionEvent(display, 1, 1, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }
    // One thread: nothing changes the environment meanwhile.
    if (const char* log = std::getenv("SAVER_LOG")) { // NOLINT(concurrency-mt-unsafe)
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%ld\n", static_cast<long>(::getpid()));
            std::fclose(f);
        }
    }
    for (;;)
        ::pause();
}
