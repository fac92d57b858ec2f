// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QRect>

#include <X11/Xlib.h>

// One private connection to the X server named by DISPLAY, closed when the
// object goes. X errors on it are recorded instead of ending the program
// (Xlib's default handler exits on BadWindow and the like). Use it on one
// thread only.
class X11Connection
{
  public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    explicit operator bool() const { return m_display != nullptr; }
    Display* GetDisplay() const { return m_display; }
    Window Root() const;

    // Waits for the server to handle every request so far and gives the
    // first X error code since the previous call (0: none).
    int SyncAndTakeError();

    Atom GetAtom(const char* name, bool onlyIfExists = false) const;

    // A 32-bit-format property of a window as a list of numbers (CARDINAL,
    // WINDOW, PIXMAP, ATOM ...); empty when missing or of another type.
    QList<unsigned long> CardinalProperty(Window window, const char* name, Atom type) const;

    // Where a shown window is, in root coordinates; none when it is not
    // viewable or has gone.
    std::optional<QRect> ShownArea(Window window) const;

    struct Geometry
    {
        int width = 0;
        int height = 0;
        int depth = 0;
    };
    // A window's or pixmap's size and depth; none when it has gone (the
    // error is taken: a sync).
    std::optional<Geometry> DrawableGeometry(Drawable drawable);

  private:
    Display* m_display = nullptr;
};
