// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/X11Connection.h"

#include <mutex>

#include <QHash>
#include <QtGlobal>

#include <X11/Xatom.h>

namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): Xlib's error handler is one for the process
std::mutex g_mutex;
// Being in this table is also what marks a connection as ours for the error handler. 0 means no
// error since the last take.
QHash<Display*, int> g_errors; // first error per open connection of ours
XErrorHandler g_previousHandler = nullptr;
// Keeps the handler from being installed twice: a second XSetErrorHandler would return RecordError
// itself as the previous handler, and an error on a foreign connection would then recurse without
// end.
bool g_installed = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

int RecordError(Display* display, XErrorEvent* event)
{
    {
        // The lock ends with this block, so the previous handler runs without it.
        std::lock_guard lock(g_mutex);
        auto it = g_errors.find(display);
        if (it != g_errors.end()) {
            // Later errors are often consequences of the first, so only the first is kept until it
            // is taken.
            if (*it == 0)
                *it = event->error_code;
            return 0;
        }
    }
    // Someone else's connection: theirs to handle.
    if (g_previousHandler)
        return g_previousHandler(display, event);
    return 0;
}

} // namespace

X11Connection::X11Connection()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    std::lock_guard lock(g_mutex);
    if (!g_installed) {
        g_previousHandler = XSetErrorHandler(RecordError);
        g_installed = true;
    }
    g_errors.insert(m_display, 0);
}

X11Connection::~X11Connection()
{
    if (!m_display)
        return;
    // Closing still syncs with the server and can report errors, so the table entry is removed
    // only afterwards; without it they would go to the previous handler.
    XCloseDisplay(m_display);
    std::lock_guard lock(g_mutex);
    g_errors.remove(m_display);
}

Window X11Connection::Root() const
{
    return m_display ? DefaultRootWindow(m_display) : 0;
}

int X11Connection::SyncAndTakeError()
{
    if (!m_display)
        return 0;
    // Must run before the lock is taken: errors that arrive during the sync call RecordError on
    // this thread, which locks the same mutex and would deadlock.
    XSync(m_display, False);
    std::lock_guard lock(g_mutex);
    const int error = g_errors.value(m_display);
    g_errors[m_display] = 0;
    return error;
}

Atom X11Connection::GetAtom(const char* name, bool onlyIfExists) const
{
    return m_display ? XInternAtom(m_display, name, onlyIfExists ? True : False) : None;
}

QList<unsigned long> X11Connection::CardinalProperty(Window window, const char* name, Atom type) const
{
    QList<unsigned long> values;
    if (!m_display)
        return values;
    // If the server does not know the name, no window can have the property, and asking this way
    // does not create the atom.
    const Atom property = GetAtom(name, true);
    if (property == None)
        return values;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // At most 4096 numbers: more than any property we read can hold.
    if (XGetWindowProperty(m_display, window, property, 0, 4096, False, type, &actualType, &actualFormat, &count,
                           &after, &data) == Success &&
        data) {
        // On another type the server reports the real one and hands over no values.
        // AnyPropertyType therefore gives an empty list too, as it never equals a real type.
        if (actualType == type && actualFormat == 32) {
            // Format-32 data comes as longs, whatever the size of a long.
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                values << longs[i];
        }
        // Needed on a type mismatch as well, since Xlib allocates a buffer even for an empty
        // result.
        XFree(data);
    }
    return values;
}

std::optional<QRect> X11Connection::ShownArea(Window window) const
{
    if (!m_display)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own corner is translated to the root instead.
    if (!XTranslateCoordinates(m_display, window, Root(), 0, 0, &rootX, &rootY, &child))
        return std::nullopt;
    return QRect(rootX, rootY, attributes.width, attributes.height);
}

std::optional<X11Connection::Geometry> X11Connection::DrawableGeometry(Drawable drawable)
{
    if (!m_display)
        return std::nullopt;
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    const Status got = XGetGeometry(m_display, drawable, &root, &x, &y, &width, &height, &border, &depth);
    // The sync comes first in the condition so that the error is taken even when the call itself
    // failed. An error still pending from an earlier request also leads to none here.
    if (SyncAndTakeError() != 0 || got == 0)
        return std::nullopt;
    return Geometry{int(width), int(height), int(depth)};
}
