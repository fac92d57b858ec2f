// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/UserActivityWatch.h"

#include <algorithm>
#include <chrono>

// Xlib's macros last.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The server counts in whole milliseconds of a clock that may lag this
// process's by about one: a computed moment of input may lie that much too
// late.
constexpr qint64 kClockSlackMs = 3;

qint64 Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The raw input events that mean the user is there.
void SelectRawInput(Display* display, bool select)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (select) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawMotion);
    }
    XIEventMask mask{};
    mask.deviceid = XIAllDevices; // the physical devices and XTest
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
}

Bool IsRawInput(Display*, XEvent* event, XPointer opcode)
{
    if (event->type != GenericEvent || event->xcookie.extension != *reinterpret_cast<int*>(opcode))
        return False;
    const int type = event->xcookie.evtype;
    return type == XI_RawKeyPress || type == XI_RawButtonPress || type == XI_RawMotion;
}

} // namespace

UserActivityWatch::UserActivityWatch(void* display) : m_display(display)
{
    auto* x = static_cast<Display*>(display);
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    // XInput 2.2: from 2.1 on the server sends raw events to every client
    // that selected them, also while another client grabs the pointer (the
    // screensaver's cover hides the pointer with a grab); a client that
    // announces 2.0 gets none during a grab.
    int major = 2;
    int minor = 2;
    if (x && XQueryExtension(x, "XInputExtension", &opcode, &eventBase, &errorBase) &&
        XIQueryVersion(x, &major, &minor) == Success) {
        SelectRawInput(x, true);
        // The server delivers input from here on: input that comes right
        // after (a screensaver started next) is seen.
        XSync(x, False);
        m_rawInputOpcode = opcode;
        int saverEvents = 0;
        if (XScreenSaverQueryExtension(x, &saverEvents, &errorBase)) {
            m_saverNotify = saverEvents + ScreenSaverNotify;
            XScreenSaverSelectInput(x, DefaultRootWindow(x), ScreenSaverNotifyMask);
            XSync(x, False);
            SaverSwitched(); // before the watch: not counted
        }
    }
    // Any input after this moment counts, even one that follows the
    // previous input (the reset of the idle time at activation) at once.
    m_lastInput = Now();
}

UserActivityWatch::~UserActivityWatch()
{
    auto* x = static_cast<Display*>(m_display);
    if (!x || m_rawInputOpcode == 0)
        return;
    SelectRawInput(x, false);
    XSync(x, False);
    // What came meanwhile concerns no one else.
    XEvent event;
    while (XCheckIfEvent(x, &event, IsRawInput, reinterpret_cast<XPointer>(&m_rawInputOpcode)))
        ;
}

bool UserActivityWatch::SaverSwitched()
{
    auto* x = static_cast<Display*>(m_display);
    if (!x || m_saverNotify == 0)
        return false;
    bool switched = false;
    XEvent event;
    while (XCheckTypedEvent(x, m_saverNotify, &event))
        switched = true;
    return switched;
}

bool UserActivityWatch::RawInputArrived()
{
    auto* x = static_cast<Display*>(m_display);
    if (!x || m_rawInputOpcode == 0)
        return false;
    bool arrived = false;
    XEvent event;
    while (XCheckIfEvent(x, &event, IsRawInput, reinterpret_cast<XPointer>(&m_rawInputOpcode)))
        arrived = true;
    return arrived;
}

bool UserActivityWatch::LastInput(qint64& moment) const
{
    auto* display = static_cast<Display*>(m_display);
    if (!display)
        return false;
    // The clock is read before the request: the server's idle time is taken
    // at that moment or a little later, so the computed moment of the last
    // input is never later than the real one (but for the server's clock).
    const qint64 now = Now();
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info))
        return false;
    moment = now - qint64(info.idle);
    return true;
}

bool UserActivityWatch::UserWasActive()
{
    if (RawInputArrived())
        return true;
    qint64 moment = 0;
    if (!LastInput(moment))
        return false;
    const bool active = moment > m_lastInput + kClockSlackMs;
    m_lastInput = std::max(m_lastInput, moment);
    // With raw input, the idle time counts for what comes from no device (a
    // program that warps the pointer), unless the server's saver came on or
    // went off since the previous look: a forced reset of the server's saver
    // (another screensaver's activation) sets the idle time back to 0 too,
    // and is no user at the keyboard.
    if (m_rawInputOpcode != 0 && SaverSwitched())
        return false;
    return active;
}
