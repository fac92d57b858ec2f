// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/X11WindowCloser.h"

#include <QList>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include "platform/system/X11Connection.h"

namespace {

// Window managers put client windows one or two levels below the root; the
// walk stops there and after a fixed number of windows.
constexpr int kMaxDepth = 3;
// The count covers a whole traversal, not one branch: it is passed down by reference, so once
// 20000 windows have been counted, further calls return at once.
constexpr int kMaxWindows = 20000;

// State of one close-request traversal. It refers to the caller's connection, so it must not
// outlive it; the two atoms are looked up once instead of for each window.
struct Walk
{
    X11Connection& x;
    unsigned long pid;
    Atom protocols;
    Atom deleteWindow;
    int visited = 0;
    int asked = 0;
};

// False also when the window has no WM_PROTOCOLS list. Such a client would not understand the
// close message, so Visit leaves it alone.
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

// Goes depth first from the root at depth 0. Windows at depth 3 are still examined, but their
// children are not.
void Visit(Walk& walk, Window window, int depth)
{
    if (++walk.visited > kMaxWindows)
        return;
    // A window without the property is not a match itself, yet its children are still visited: a
    // window manager's frame may hold the one looked for.
    const QList<unsigned long> pid = walk.x.CardinalProperty(window, "_NET_WM_PID", XA_CARDINAL);
    if (!pid.isEmpty() && pid[0] == walk.pid && SupportsDelete(walk, window)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = walk.protocols;
        event.xclient.format = 32;
        // WM_PROTOCOLS messages carry the protocol atom in the first long and a timestamp in the
        // second; format 32 makes Xlib read the data as longs.
        event.xclient.data.l[0] = static_cast<long>(walk.deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent(walk.x.GetDisplay(), window, False, NoEventMask, &event);
        ++walk.asked;
        // Windows inside one that was asked are not visited, so one top-level window gets one
        // request.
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

// The X clients (their resource id ranges) of the processes.
struct ClientRange
{
    XID base = 0;
    XID mask = 0;
};

// Asks the server which process is behind each connection, so it does not depend on _NET_WM_PID as
// Visit does. A process with several connections gets one range for each; an empty list also
// stands for a missing extension.
QList<ClientRange> ClientsOfProcesses(Display* display, const QList<qint64>& processes)
{
    QList<ClientRange> found;
    int eventBase = 0;
    int errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase))
        return found;
    // XResQueryClients answers like Xlib (non-zero on success),
    // XResQueryClientIds with Success.
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(display, &count, &clients))
        return found;
    for (int i = 0; i < count; ++i) {
        // An id from a client's range identifies that client, so its base serves as the query.
        XResClientIdSpec spec{clients[i].resource_base, XRES_CLIENT_ID_PID_MASK};
        long idCount = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(display, 1, &spec, &idCount, &ids) != Success)
            continue;
        for (long j = 0; j < idCount; ++j) {
            const qint64 pid = XResGetClientPid(&ids[j]);
            // XResGetClientPid gives -1 for an entry that holds no process id. One match is
            // enough, and the break leaves only the inner loop, so the ids are still freed.
            if (pid > 0 && processes.contains(pid)) {
                found.append({clients[i].resource_base, clients[i].resource_mask});
                break;
            }
        }
        XResClientIdsDestroy(idCount, ids);
    }
    if (clients)
        XFree(clients);
    return found;
}

// Moves the windows of the clients found at the top of the tree (a client's
// window, or one that a window manager's frame holds) into the holder, where
// nothing they do shows.
int HoldWindows(Display* display, Window window, const QList<ClientRange>& clients, Window holder, int depth,
                int& visited)
{
    // The holder is tested before ownership, so it is never moved into itself, and windows already
    // inside it are neither moved nor counted again.
    if (++visited > kMaxWindows || window == holder)
        return 0;
    for (const ClientRange& client : clients) {
        // Clearing the mask bits leaves the owner's base. With base 0x2000000 and mask 0x1fffff,
        // window 0x2000007 gives 0x2000000 and matches, while 0x2200007 gives 0x2200000 and does
        // not.
        if ((window & ~client.mask) != client.base)
            continue;
        XReparentWindow(display, window, holder, 0, 0);
        // The window's children move along with it, so there is no need to go deeper.
        return 1;
    }
    if (depth >= kMaxDepth)
        return 0;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
        return 0;
    int hidden = 0;
    for (unsigned int i = 0; i < count; ++i)
        hidden += HoldWindows(display, children[i], clients, holder, depth + 1, visited);
    if (children)
        XFree(children);
    return hidden;
}

// True when the window is, or holds (a window manager's frame), a shown
// window of one of the clients.
bool HoldsShownWindowOf(Display* display, Window window, const QList<ClientRange>& clients, int depth, int& visited)
{
    if (++visited > kMaxWindows)
        return false;
    XWindowAttributes attributes{};
    // IsViewable needs all ancestors mapped too, so a window that is not viewable cannot hold one
    // that is, and its whole branch is skipped.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    for (const ClientRange& client : clients) {
        if ((window & ~client.mask) == client.base)
            return true;
    }
    if (depth >= kMaxDepth)
        return false;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = HoldsShownWindowOf(display, children[i], clients, depth + 1, visited);
    if (children)
        XFree(children);
    return found;
}

} // namespace

// False does not mean failure alone: it is also the answer when the window is already below those
// of the processes.
bool KeepBelowWindowsOfProcesses(quint64 window, const QList<qint64>& processes)
{
    if (window == 0 || processes.isEmpty())
        return false;
    X11Connection x;
    if (!x)
        return false;
    Display* display = x.GetDisplay();
    const QList<ClientRange> clients = ClientsOfProcesses(display, processes);
    if (clients.isEmpty())
        return false;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, x.Root(), &rootReturn, &parent, &children, &count))
        return false;
    // The root's children come from the bottom of the stack up.
    int visited = 0;
    bool restacked = false;
    for (unsigned int i = 0; i < count; ++i) {
        // Stack A, B, cover from the bottom, with B a client's: B is met first and the order
        // becomes A, cover, B. With A, cover, B the loop stops here and nothing moves.
        if (children[i] == window)
            break; // the lowest of them, if any, is above it already
        if (HoldsShownWindowOf(display, children[i], clients, 1, visited)) {
            XWindowChanges changes{};
            changes.sibling = children[i];
            changes.stack_mode = Below;
            // The server accepts a sibling only under the same parent, hence the need for `window`
            // to be a child of the root, as children[i] is.
            XConfigureWindow(display, static_cast<Window>(window), CWSibling | CWStackMode, &changes);
            restacked = true;
            break;
        }
    }
    if (children)
        XFree(children);
    // The error is not looked at: the result says that a restack was requested, not that the
    // server carried it out.
    x.SyncAndTakeError();
    return restacked;
}

int HoldWindowsOfProcesses(quint64 holder, const QList<qint64>& processes)
{
    if (holder == 0 || processes.isEmpty())
        return 0;
    X11Connection x;
    if (!x)
        return 0;
    const QList<ClientRange> clients = ClientsOfProcesses(x.GetDisplay(), processes);
    if (clients.isEmpty())
        return 0;
    int visited = 0;
    int held = 0;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The root's children and below, never the root itself.
    if (XQueryTree(x.GetDisplay(), x.Root(), &rootReturn, &parent, &children, &count)) {
        // Starting at depth 1 reaches as deep as Visit does from the root at 0. All branches share
        // one `visited` budget.
        for (unsigned int i = 0; i < count; ++i)
            held += HoldWindows(x.GetDisplay(), children[i], clients, static_cast<Window>(holder), 1, visited);
        if (children)
            XFree(children);
    }
    x.SyncAndTakeError();
    return held;
}

// Counts the requests sent. A client may still ask its user or ignore the message, so the windows
// can remain open afterwards.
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
