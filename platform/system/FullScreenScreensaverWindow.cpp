// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/FullScreenScreensaverWindow.h"

#include <memory>

#include "platform/system/SystemScreensavers.h"
#include "platform/system/UserActivityWatch.h"
// Xlib's macros last.
#include "platform/system/X11Connection.h"

namespace {

// How often the program's end and the user's input are looked at.
constexpr int kPollMs = 250;
} // namespace

FullScreenScreensaverWindow::FullScreenScreensaverWindow() : m_x(std::make_unique<X11Connection>())
{
    if (!*m_x)
        return;
    Display* display = m_x->GetDisplay();
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = BlackPixel(display, screen);
    // No pointer over the screensaver: a cursor made of one empty pixel.
    const Pixmap empty = XCreatePixmap(display, m_x->Root(), 1, 1, 1);
    XColor none{};
    attributes.cursor = XCreatePixmapCursor(display, empty, empty, &none, &none, 0, 0);
    const Window window =
        XCreateWindow(display, m_x->Root(), 0, 0, unsigned(DisplayWidth(display, screen)),
                      unsigned(DisplayHeight(display, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWCursor, &attributes);
    XFreePixmap(display, empty);
    XStoreName(display, window, "Screensaver");
    XMapRaised(display, window);
    if (m_x->SyncAndTakeError() == 0)
        m_window = window;
}

FullScreenScreensaverWindow::~FullScreenScreensaverWindow()
{
    if (m_window != 0) {
        XDestroyWindow(m_x->GetDisplay(), static_cast<Window>(m_window));
        m_x->SyncAndTakeError();
    }
}

void* FullScreenScreensaverWindow::GetDisplay() const
{
    return *m_x ? m_x->GetDisplay() : nullptr;
}

ProcessWait RunSystemScreensaverFullScreen(IProcessStarter& starter, const QString& program, int endGraceMs)
{
    auto window = std::make_unique<FullScreenScreensaverWindow>();
    if (window->WindowId() == 0)
        return {};
    // Input from the moment the screensaver is there counts. The watch has
    // a connection of its own, so that the window can go before the
    // program has ended.
    X11Connection watchConnection;
    UserActivityWatch user(watchConnection.GetDisplay());
    const ProcessId id = starter.StartArgsInCallersGroup(program, SystemScreensaverWindowArguments(window->WindowId()));
    if (!id.IsValid())
        return {};
    for (;;) {
        const ProcessWait state = starter.Wait(id, kPollMs);
        if (state.state != ProcessWait::State::TimedOut)
            return state;
        // The collection's programs run until they are ended: input ends
        // them, as it ends any screensaver. The window, and with it what the
        // program draws, goes at once, however long the program takes to end.
        if (user.UserWasActive()) {
            window.reset();
            starter.End(id, endGraceMs);
            return {ProcessWait::State::Signalled, 15};
        }
    }
}
