// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QtGlobal>

// Tells whether the user has been active (a key, a button, the pointer)
// since the previous look, from the X server's idle time. The moment of the
// last input is what is compared, with the moment the watch began: it moves
// on with every input, however soon one comes after the other, so that a
// user who moves the mouse at the very moment a screensaver starts is seen,
// and so is a user who keeps moving it. (Comparing idle times alone misses
// input that follows the previous one within a look's interval.)
class UserActivityWatch
{
  public:
    // Watches the display (an Xlib Display*) from now on: input before
    // this moment does not count.
    explicit UserActivityWatch(void* display);

    bool UserWasActive();

  private:
    // The moment of the last input on this process's steady clock, in ms;
    // false when the server cannot tell.
    bool LastInput(qint64& moment) const;

    void* m_display = nullptr;
    // The latest moment up to which input has been taken into account.
    qint64 m_lastInput = 0;
};
