// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/FullScreenScreensaverWindow.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <poll.h>
#include <thread>

#include "platform/system/SystemScreensavers.h"
#include "platform/system/UserActivityWatch.h"
#include "platform/system/X11WindowCloser.h"
// Xlib's macros last.
#include "platform/system/X11Connection.h"

namespace {

// How often the program's end and the user's input are looked at.
constexpr int kPollMs = 250;
// How often the windows of a program being ended are looked for.
constexpr int kHoldPollMs = 10;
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
    m_cursor = attributes.cursor;
    m_width = DisplayWidth(display, screen);
    m_height = DisplayHeight(display, screen);
    const Window window =
        XCreateWindow(display, m_x->Root(), 0, 0, unsigned(m_width), unsigned(m_height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWCursor, &attributes);
    XFreePixmap(display, empty);
    XStoreName(display, window, "Screensaver");
    XMapRaised(display, window);
    if (m_x->SyncAndTakeError() == 0) {
        m_window = window;
        m_shown = true;
        GrabPointer();
    }
}

void FullScreenScreensaverWindow::GrabPointer()
{
    // The screensaver's own windows bring their own pointer: while the
    // pointer is held here, the empty one shows wherever it is. Input still
    // reaches the activity watch, which reads the server's idle time.
    Display* display = m_x->GetDisplay();
    m_pointerHeld = XGrabPointer(display, static_cast<Window>(m_window), False, 0, GrabModeAsync, GrabModeAsync, None,
                                 static_cast<Cursor>(m_cursor), CurrentTime) == GrabSuccess;
}

void FullScreenScreensaverWindow::KeepUp()
{
    if (m_window == 0 || !m_shown)
        return;
    Display* display = m_x->GetDisplay();
    // The root window has the X screen's size, also right after a change.
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(display, m_x->Root(), &root, &x, &y, &width, &height, &border, &depth) &&
        (int(width) != m_width || int(height) != m_height)) {
        m_width = int(width);
        m_height = int(height);
        XMoveResizeWindow(display, static_cast<Window>(m_window), 0, 0, width, height);
    }
    if (!m_pointerHeld)
        GrabPointer();
    m_x->SyncAndTakeError();
}

void FullScreenScreensaverWindow::HoldWindowsOf(const QList<qint64>& processes)
{
    if (m_window == 0)
        return;
    HoldWindowsOfProcesses(m_window, processes);
    if (m_shown) {
        // Unshown, it gives the pointer back too.
        XUnmapWindow(m_x->GetDisplay(), static_cast<Window>(m_window));
        m_shown = false;
        m_pointerHeld = false;
    }
    m_x->SyncAndTakeError();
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
            EndScreensaverUnseen(starter, id, endGraceMs, window);
            return {ProcessWait::State::Signalled, 15};
        }
        window->KeepUp();
    }
}

bool EndScreensaverUnseen(IProcessStarter& starter, ProcessId id, int endGraceMs,
                          std::unique_ptr<FullScreenScreensaverWindow>& cover)
{
    if (!id.IsValid() || !cover || cover->WindowId() == 0) {
        cover.reset();
        return !id.IsValid() || starter.End(id, endGraceMs);
    }
    // Nothing of the program moves while its windows are put away.
    const QList<qint64> processes = starter.ProcessesOf(id);
    for (const qint64 pid : processes)
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
    cover->HoldWindowsOf(processes);
    for (const qint64 pid : processes)
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    // While it is being ended, what it shows (again) goes where nothing
    // shows; the cover, and with it what it holds, goes last.
    std::atomic<bool> done = false;
    bool ended = false;
    std::thread ender([&] {
        ended = starter.End(id, endGraceMs);
        done = true;
    });
    while (!done) {
        cover->HoldWindowsOf(starter.ProcessesOf(id));
        ::poll(nullptr, 0, kHoldPollMs);
    }
    ender.join();
    cover.reset();
    return ended;
}
