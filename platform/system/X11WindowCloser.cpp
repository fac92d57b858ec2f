// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/X11WindowCloser.h"

#include <QList>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/system/X11Connection.h"

namespace {

// Window managers put client windows one or two levels below the root; the
// walk stops there and after a fixed number of windows.
constexpr int kMaxDepth = 3;
constexpr int kMaxWindows = 20000;

struct Walk
{
    X11Connection& x;
    unsigned long pid;
    Atom protocols;
    Atom deleteWindow;
    int visited = 0;
    int asked = 0;
};

bool SupportsDelete(Walk& walk, Window window)
{
    Atom* atoms = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(walk.x.GetDisplay(), window, &atoms, &count) && atoms) {
        for (int i = 0; i < count; ++i)
            found = found || atoms[i] == walk.deleteWindow;
        XFree(atoms);
    }
    return found;
}

void Visit(Walk& walk, Window window, int depth)
{
    if (++walk.visited > kMaxWindows)
        return;
    const QList<unsigned long> pid = walk.x.CardinalProperty(window, "_NET_WM_PID", XA_CARDINAL);
    if (!pid.isEmpty() && pid[0] == walk.pid && SupportsDelete(walk, window)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = walk.protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(walk.deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(walk.x.GetDisplay(), window, False, NoEventMask, &event);
        ++walk.asked;
        return;
    }
    if (depth >= kMaxDepth)
        return;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(walk.x.GetDisplay(), window, &rootReturn, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        Visit(walk, children[i], depth + 1);
    if (children)
        XFree(children);
}

} // namespace

int RequestCloseWindowsOfProcess(qint64 pid)
{
    if (pid <= 0)
        return 0;
    X11Connection x;
    if (!x)
        return 0;
    Walk walk{x, static_cast<unsigned long>(pid), x.GetAtom("WM_PROTOCOLS"), x.GetAtom("WM_DELETE_WINDOW")};
    Visit(walk, x.Root(), 0);
    x.SyncAndTakeError();
    return walk.asked;
}
