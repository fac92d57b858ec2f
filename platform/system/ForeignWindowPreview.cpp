// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/ForeignWindowPreview.h"

// Qt's headers come before Xlib's, whose macros clash with Qt's names.
#include "platform/system/X11Connection.h"

#include <X11/Xatom.h>

// Covers a window of another program with a black child window, using an X connection of its own.
// Show drops any earlier preview, settles on a parent, asks the server for its size and creates
// the child; Close destroys the child before the connection goes. X reports errors late, so the
// steps that a bad window id can break are followed by a sync that collects the error.
CForeignWindowPreview::CForeignWindowPreview() = default;

CForeignWindowPreview::~CForeignWindowPreview()
{
    Close();
}

CForeignWindowPreview::Outcome CForeignWindowPreview::Show(quint64 parentWindowId)
{
    Close();
    m_x = std::make_unique<X11Connection>();
    if (!*m_x)
        return parentWindowId == 0 ? Outcome::NoParent : Outcome::Failed;
    Display* display = m_x->GetDisplay();

    Window parent = static_cast<Window>(parentWindowId);
    if (parentWindowId == 0) {
        const QList<unsigned long> active = m_x->CardinalProperty(m_x->Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active.isEmpty() || active.first() == 0)
            return Outcome::NoParent;
        parent = static_cast<Window>(active.first());
    } else if (parentWindowId > 0xFFFFFFFFu) {
        return Outcome::Failed; // not an X window id at all
    }

    // The size of a foreign window is only known to the server.
    m_x->SyncAndTakeError();
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(display, parent, &attributes);
    if (m_x->SyncAndTakeError() != 0 || status == 0 || attributes.width <= 0 || attributes.height <= 0)
        return Outcome::Failed;

    const int screen = XScreenNumberOfScreen(attributes.screen);
    const unsigned long black = BlackPixel(display, screen);
    const Window child = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(attributes.width),
                                             static_cast<unsigned>(attributes.height), 0, black, black);
    XMapWindow(display, child);
    XClearWindow(display, child);
    // Xlib picks the new window's id on the client side, so child is not 0 even when the server
    // refuses it; the error collected here tells.
    if (m_x->SyncAndTakeError() != 0 || child == 0)
        return Outcome::Failed;
    m_parent = parent;
    m_child = child;
    return Outcome::Shown;
}

void CForeignWindowPreview::Close()
{
    if (m_x && *m_x && m_child != 0) {
        XDestroyWindow(m_x->GetDisplay(), static_cast<Window>(m_child));
        // The parent may have gone already and taken the child with it; the error from destroying
        // it again is collected here.
        m_x->SyncAndTakeError();
    }
    m_child = 0;
    m_x.reset();
}
