// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/TrayIconLocator.h"

#include "platform/system/X11Connection.h"

// Xlib's macros (Bool, Status, None) after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::optional<QRect> TrayIconLocator::EmbeddedIcon(WId window)
{
    X11Connection x;
    if (!x || window == 0)
        return std::nullopt;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status queried = XQueryTree(x.GetDisplay(), Window(window), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    if (x.SyncAndTakeError() != 0 || !queried || parent == 0 || parent == root)
        return std::nullopt;
    const std::optional<QRect> area = x.ShownArea(Window(window));
    // A tray docks an icon at 1 x 1 and then gives it its size.
    if (!area || area->width() < 8 || area->height() < 8)
        return std::nullopt;
    return area;
}

std::optional<QRect> TrayIconLocator::Panel()
{
    X11Connection x;
    if (!x)
        return std::nullopt;
    const Atom type = x.GetAtom("_NET_WM_WINDOW_TYPE", true);
    const Atom dock = x.GetAtom("_NET_WM_WINDOW_TYPE_DOCK", true);
    if (type == None || dock == None)
        return std::nullopt;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.GetDisplay(), x.Root(), &root, &parent, &children, &count)) {
        x.SyncAndTakeError();
        return std::nullopt;
    }
    // A window manager may put the panel into a frame of its own: its list of
    // windows names the panel itself.
    QList<unsigned long> windows = x.CardinalProperty(x.Root(), "_NET_CLIENT_LIST", XA_WINDOW);
    for (unsigned int i = 0; i < count; ++i)
        windows << children[i];
    if (children)
        XFree(children);
    std::optional<QRect> largest;
    for (const unsigned long window : windows) {
        if (!x.CardinalProperty(Window(window), "_NET_WM_WINDOW_TYPE", XA_ATOM).contains(dock))
            continue;
        const std::optional<QRect> area = x.ShownArea(Window(window));
        if (area && (!largest || area->width() * area->height() > largest->width() * largest->height()))
            largest = area;
    }
    x.SyncAndTakeError();
    return largest;
}
