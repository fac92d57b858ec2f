// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QtGlobal>

// Tells whether the user has been active (a key, a button, the pointer)
// since the watch began. The server's raw input events (XInput 2, selected
// on the root window when the watch begins) tell it from the first input
// on, however soon it comes: a user who moves the mouse at the very moment a
// screensaver starts is seen, and so is a user who keeps moving it. A pointer
// that a program warps (no device's input) is seen later, from the server's
// idle time, unless the server's saver came on or went off meanwhile: another
// program's forced reset of the server's saver is not input. Without XInput 2
// the moment of the last input is taken from the server's idle time alone,
// which cannot tell input in the first few milliseconds from what came just
// before the watch.
class UserActivityWatch
{
  public:
    // Watches the display (an Xlib Display*) from now on: input before
    // this moment does not count. The raw input events come on this
    // connection; other events stay queued for their reader.
    explicit UserActivityWatch(void* display);
    ~UserActivityWatch();
    UserActivityWatch(const UserActivityWatch&) = delete;
    UserActivityWatch& operator=(const UserActivityWatch&) = delete;

    bool UserWasActive();

  private:
    // The moment of the last input on this process's steady clock, in ms;
    // false when the server cannot tell.
    bool LastInput(qint64& moment) const;
    bool RawInputArrived();
    // Whether the server's saver came on or went off since the previous
    // look.
    bool SaverSwitched();

    void* m_display = nullptr;
    // The latest moment up to which input has been taken into account.
    qint64 m_lastInput = 0;
    // The XInput extension's major opcode while raw input is selected; 0
    // without it.
    int m_rawInputOpcode = 0;
    // The screensaver extension's notify event while it is selected; 0
    // without it.
    int m_saverNotify = 0;
};
