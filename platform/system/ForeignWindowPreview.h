// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QtGlobal>

class X11Connection;

// A black preview area inside another program's window: a child window of a
// foreign X11 window (the screensaver settings' preview box), filling it. The
// child lives on this object's own connection and goes with it.
class CForeignWindowPreview
{
  public:
    enum class Outcome
    {
        Shown,    // the black child is mapped inside the parent
        NoParent, // no parent was given and the desktop has no active window
        Failed,   // no X server, or the parent window does not exist
    };

    CForeignWindowPreview();
    ~CForeignWindowPreview();
    CForeignWindowPreview(const CForeignWindowPreview&) = delete;
    CForeignWindowPreview& operator=(const CForeignWindowPreview&) = delete;

    // Makes the child in the window with that id; 0 takes the desktop's active
    // window. A bad id is a failure, never the end of the program.
    Outcome Show(quint64 parentWindowId);

    // The parent and the child used by the last Show (0: none).
    quint64 ParentWindowId() const { return m_parent; }
    quint64 ChildWindowId() const { return m_child; }

    // Destroys the child (also done by the destructor).
    void Close();

  private:
    std::unique_ptr<X11Connection> m_x;
    quint64 m_parent = 0;
    quint64 m_child = 0;
};
