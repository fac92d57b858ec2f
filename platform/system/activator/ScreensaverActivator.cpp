// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/activator/ScreensaverActivator.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <unistd.h>

#include <QFileInfo>
#include <QtGlobal>

#include "platform/core/RegistryStore.h"
#include "platform/system/CommandLine.h"
#include "platform/system/FullScreenScreensaverWindow.h"
#include "platform/system/ProcessFamily.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/SystemScreensavers.h"
#include "platform/system/UserActivityWatch.h"
#include "platform/system/X11ScreensaverControl.h"
#include "platform/system/X11WindowCloser.h"
#include "platform/system/activator/RunningScreensaver.h"
#include "platform/system/activator/ScreensaverOutput.h"
// Xlib's macros last.
#include "platform/system/X11Connection.h"
#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// How often the stored values are looked at between activations, so that a
// changed idle time reaches the server.
constexpr int kSettingsPollMs = 2000;
// How often a running screensaver's end and the user's input are looked at.
constexpr int kActivityPollMs = 250;
// How long a screensaver has to end after it was asked to, unless
// ORVELA_SCREENSAVER_END_GRACE_MS says otherwise.
constexpr int kEndGraceMs = 2000;
// The selection that the display's one activator owns.
constexpr char kActivatorSelection[] = "_ORVELA_SCREENSAVER_ACTIVATOR";

// Set by SIGTERM, SIGINT or SIGHUP (log-out, an uninstall): the activator
// ends the screensaver it runs, gives the server its idle time back and
// ends, rather than leave the screensaver running and the blanking off.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): written by the signal handler
volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int)
{
    g_stopRequested = 1;
}

void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: the wait for the X server wakes up
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// The decimal value at the start of a text, as the C runtime reads it; 0
// when there is none.
int LeadingNumber(const QString& text)
{
    qint64 value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return static_cast<int>(value);
}

void SetRunningMark(X11Connection& x, long pid)
{
    const Atom property = x.GetAtom(kScreensaverRunningProperty);
    if (pid > 0)
        XChangeProperty(x.GetDisplay(), x.Root(), property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    else
        XDeleteProperty(x.GetDisplay(), x.Root(), property);
    XFlush(x.GetDisplay());
}

int EndGraceMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVELA_SCREENSAVER_END_GRACE_MS", &ok);
    return ok && ms >= 0 ? ms : kEndGraceMs;
}

} // namespace

ScreensaverActivator::ScreensaverActivator(std::shared_ptr<IProcessStarter> starter)
    : m_starter(std::move(starter)), m_endGraceMs(EndGraceMs())
{
}

ScreensaverActivator::Settings ScreensaverActivator::ReadSettings()
{
    const RegistryStore user(RegistryHive::CurrentUser);
    Settings settings;
    if (const std::optional<QString> active = user.ReadString(kDesktopKey, QStringLiteral("ScreenSaveActive")))
        settings.active = *active == u"1";
    settings.timeoutSeconds =
        LeadingNumber(user.ReadString(kDesktopKey, QStringLiteral("ScreenSaveTimeOut")).value_or(QString()));
    settings.program = user.ReadString(kDesktopKey, QStringLiteral("SCRNSAVE.EXE")).value_or(QString()).trimmed();
    return settings;
}

bool ScreensaverActivator::IsActive(const Settings& settings)
{
    if (settings.active)
        return *settings.active;
    // Not stored: the session's own screensaver decides.
    return CurrentScreensaverControl()->ServerTimeoutSeconds().value_or(1) > 0;
}

void ScreensaverActivator::ApplyServerSettings(const Settings& settings)
{
    // Only changes are applied, so that the user's own xset settings stay
    // until the stored values change.
    if (m_haveApplied && settings.active == m_applied.active && settings.timeoutSeconds == m_applied.timeoutSeconds)
        return;
    m_applied = settings;
    m_haveApplied = true;
    IScreensaverControl& control = *CurrentScreensaverControl();
    SystemResult result = SystemResult::Ok();
    if (settings.active == false) {
        // Only the user's own choice switches the session's blanking off. The
        // session's blanking as it is now (the user may have changed it since
        // the start) is recorded, and is what switching it on again gives
        // back, also to an activator started again meanwhile.
        result = control.ApplySettings(false, 0);
    } else if (settings.timeoutSeconds > 0) {
        // A stored idle time applies while the screensaver is on: stored so,
        // or, with nothing stored, on in the session as it came.
        if (IsActive(settings))
            result = control.ApplySettings(true, settings.timeoutSeconds);
    } else if (settings.active == true && control.ServerTimeoutSeconds() == 0) {
        // Switched on without an idle time of its own: the session's stays,
        // unless it has none, in which case the session's idle time from
        // before it was switched off comes back (the server's default when
        // the session had none either).
        result = control.ApplySettings(true, SessionTimeoutSeconds());
    }
    if (!result.ok)
        std::fprintf(stderr, "orvela-screensaver-activator: %s\n", qPrintable(result.message));
}

void ScreensaverActivator::RunScreensaver(void* displayPointer, const Settings& settings)
{
    auto* display = static_cast<Display*>(displayPointer);
    if (!IsActive(settings) || settings.program.isEmpty() || !QFileInfo(settings.program).isFile())
        return; // the server's own blanking goes on
    X11Connection mark;
    // The server's own saver would cover the screensaver's windows: its
    // time-out is held at 0 while the program runs and the blanking is
    // ended. The display's power saving has time-outs of its own, which stay
    // as the user set them.
    const HeldBlanking held = HoldServerSaverOff();
    XForceScreenSaver(display, ScreenSaverReset);
    XSync(display, False);
    // The screen stays covered until the user is active again: black and
    // without a pointer under the screensaver's own windows, and alone when
    // the program ends (at once, or by a crash) or cannot be started, as the
    // desktop's own screensaver leaves it; the next activation then waits for
    // the user's next idle time instead of starting the program again and
    // again. A program of the desktop's collection knows no "/s": it draws
    // into this window.
    auto cover = std::make_unique<FullScreenScreensaverWindow>();
    // Input from the moment the screensaver is started counts, however soon
    // it comes and however long this program waits for its turn.
    UserActivityWatch user(display);
    // What the program writes goes into the activator's log, to a bound.
    ScreensaverOutput output;
    ProcessId id;
    output.StartWithOutput([&] {
        if (IsSystemScreensaver(settings.program)) {
            if (cover->WindowId() != 0)
                id = m_starter->StartArgs(settings.program, SystemScreensaverWindowArguments(cover->WindowId()));
        } else {
            id = m_starter->Start(settings.program, JoinWindowsCommandLine({settings.program, QStringLiteral("/s")}));
        }
    });
    if (!id.IsValid())
        std::fprintf(stderr, "orvela-screensaver-activator: cannot start %s\n", qPrintable(settings.program));
    if (mark)
        SetRunningMark(mark, static_cast<long>(id.IsValid() ? id.value : ::getpid()));
    WaitUntilUserActive(user, id, mark, cover);
    if (mark)
        SetRunningMark(mark, 0);
    // The user gets the whole idle time again before the next activation,
    // unless one came while the programs were being ended (the server's
    // saver is on again): that one is served next (ServeActivationsMeanwhile).
    GiveServerSaverBack(held);
    // The look and the reset are one step for the server: an activation that
    // came between them would be reset away unseen.
    XGrabServer(display);
    if (!IsServerSaverOn(display))
        XForceScreenSaver(display, ScreenSaverReset);
    XUngrabServer(display);
    // The notices of the run are over.
    XSync(display, True);
}

void ScreensaverActivator::WaitUntilUserActive(UserActivityWatch& user, ProcessId id, X11Connection& mark,
                                               std::unique_ptr<FullScreenScreensaverWindow>& cover)
{
    bool running = id.IsValid();
    while (!g_stopRequested) {
        KeepCoverUp(id, running, *cover);
        if (running) {
            if (m_starter->Wait(id, kActivityPollMs).state != ProcessWait::State::TimedOut) {
                // Ended by itself: the cover stands in for it, and the mark
                // names this program, which keeps the screen until input.
                running = false;
                if (mark)
                    SetRunningMark(mark, static_cast<long>(::getpid()));
            }
        } else {
            ::poll(nullptr, 0, kActivityPollMs); // a stop signal ends the pause
        }
        if (user.UserWasActive())
            break;
    }
    // The screen is the user's again at once, whatever the program does
    // while it is being ended: the cover and the program's own windows go
    // first, and nothing of the program shows again. A screensaver program
    // need not end on input by itself, so it is ended here, with everything
    // it started, wherever that went, also what it left running when it
    // ended by itself.
    EndScreensaverUnseen(*m_starter, id, m_endGraceMs, cover);
}

void ScreensaverActivator::KeepCoverUp(ProcessId id, bool running, FullScreenScreensaverWindow& cover)
{
    if (cover.WindowId() == 0)
        return;
    cover.KeepUp();
    // A window manager may stack the frames of the program's windows below
    // the cover, which was there first.
    if (running)
        KeepBelowWindowsOfProcesses(cover.WindowId(), m_starter->ProcessesOf(id));
}

ScreensaverActivator::HeldBlanking ScreensaverActivator::HoldServerSaverOff()
{
    X11Connection x;
    HeldBlanking held;
    held.orvelas = OrvelaBlanking(x);
    ServerBlanking off = ReadServerBlanking(x);
    off.timeout = 0;
    SetBlankingInUsersPlace(x, off);
    return held;
}

void ScreensaverActivator::GiveServerSaverBack(const HeldBlanking& held)
{
    X11Connection x;
    // An idle time that Orvela had set comes back as it was; else the user's
    // own, unless the user has set the server meanwhile.
    if (held.orvelas && OrvelaBlanking(x))
        SetBlankingInUsersPlace(x, *held.orvelas);
    else
        RestoreSessionBlanking(x);
}

int ScreensaverActivator::SessionTimeoutSeconds()
{
    X11Connection x;
    const std::optional<ServerBlanking> users = RecordedSessionBlanking(x);
    return users ? users->timeout : 0;
}

bool ScreensaverActivator::LeaveUsersScreensaver(void* displayPointer)
{
    auto* display = static_cast<Display*>(displayPointer);
    if (!IsScreensaverRunningOnDisplay(display, ::getpid()))
        return false;
    // The screensaver the user started stays, without the server's blanking
    // over it; the idle time starts again.
    XForceScreenSaver(display, ScreenSaverReset);
    XSync(display, False);
    return true;
}

bool ScreensaverActivator::ClaimDisplay(void* displayPointer)
{
    auto* display = static_cast<Display*>(displayPointer);
    // The selection's owner is the display's activator; the server gives it
    // up by itself when that activator's connection ends, however it ends.
    const Atom selection = XInternAtom(display, kActivatorSelection, False);
    if (XGetSelectionOwner(display, selection) != None)
        return false;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    XSync(display, False);
    return XGetSelectionOwner(display, selection) == window;
}

bool ScreensaverActivator::IsServerSaverOn(void* displayPointer)
{
    auto* display = static_cast<Display*>(displayPointer);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return false;
    bool on = false;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        on = info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

void ScreensaverActivator::ServeActivationsMeanwhile(void* displayPointer)
{
    auto* display = static_cast<Display*>(displayPointer);
    // A run drops the server's notices that came while it lasted; the
    // server's saver was reset at its end, so a saver that is on now was
    // activated after that (the user's `xset s activate` while the last
    // screensaver's programs were being ended), and is served.
    while (!g_stopRequested && IsServerSaverOn(display) && !LeaveUsersScreensaver(display))
        RunScreensaver(display, ReadSettings());
}

int ScreensaverActivator::Run()
{
    X11Connection x;
    if (!x) {
        std::fprintf(stderr, "orvela-screensaver-activator: no X display\n");
        return 1;
    }
    Display* display = x.GetDisplay();
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "orvela-screensaver-activator: the X server has no screensaver extension\n");
        return 1;
    }
    CatchStopSignals();
    // Two activators would start two screensavers at each activation.
    if (!ClaimDisplay(display)) {
        std::fprintf(stderr, "orvela-screensaver-activator: another activator runs on this display\n");
        return 0;
    }
    SetRunningMark(x, 0); // a mark left by an activator that was killed
    // What a screensaver starts is this program's to end, also what escapes
    // from it (a session or group of its own, a double fork): such orphans
    // come here rather than to init.
    BecomeChildSubreaper();
    // An activator killed while it held the server's saver off left the
    // session without blanking: the user's own comes back. The session's
    // own idle time (the desktop's or the user's `xset s`) is the default
    // for a screensaver switched on without one stored. Switched off by the
    // user, the server's saver stays off.
    if (ReadSettings().active != false)
        RestoreSessionBlanking(x);
    XScreenSaverSelectInput(display, x.Root(), ScreenSaverNotifyMask);
    ApplyServerSettings(ReadSettings());
    XFlush(display);

    // Started while the server's saver is already on (the session was idle
    // before this program came up): that activation is served now.
    if (IsServerSaverOn(display) && !LeaveUsersScreensaver(display)) {
        const Settings settings = ReadSettings();
        RunScreensaver(display, settings);
        ServeActivationsMeanwhile(display);
    }

    const int fd = ConnectionNumber(display);
    for (;;) {
        if (g_stopRequested)
            return 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + ScreenSaverNotify)
                continue;
            const auto* notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(&event);
            if (notify->state != ScreenSaverOn)
                continue;
            const Settings settings = ReadSettings();
            ApplyServerSettings(settings);
            if (LeaveUsersScreensaver(display))
                continue;
            RunScreensaver(display, settings);
            ServeActivationsMeanwhile(display);
            if (g_stopRequested)
                return 0;
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kSettingsPollMs);
        if (r < 0 && errno != EINTR)
            return 1;
        if (r == 0) {
            NoteSessionBlanking(x); // the user's `xset s` since
            ApplyServerSettings(ReadSettings());
        }
        if (r > 0 && (p.revents & (POLLHUP | POLLERR)))
            return 0; // the X session ended
    }
}
