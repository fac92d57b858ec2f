// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QtGlobal>

// Tells whether the user has been active (a key, a button, the pointer)
// since the previous look, from the X server's idle time. The moment of the
// last input is what is compared: it moves on with every input, however
// soon one comes after the other, so that a user who moves the mouse at
// the very moment a screensaver starts is seen, and so is a user who keeps
// moving it. (Comparing idle times alone misses input that follows the
// previous one within a look's interval.)
class UserActivityWatch
{
  public:
    // Takes the first look on the display (an Xlib Display*): input before
    // it does not count.
    explicit UserActivityWatch(void* display);

    bool UserWasActive();

  private:
    // The moment of the last input on this process's steady clock, in ms;
    // false when the server cannot tell.
    bool LastInput(qint64& moment) const;

    void* m_display = nullptr;
    qint64 m_lastInput = 0;
    bool m_known = false;
};
