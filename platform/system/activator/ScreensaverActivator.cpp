// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/activator/ScreensaverActivator.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include <QFileInfo>

#include "platform/core/RegistryStore.h"
#include "platform/system/CommandLine.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/X11ScreensaverControl.h"
// Xlib's macros last.
#include "platform/system/X11Connection.h"
#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// How often the stored values are looked at between activations, so that a
// changed idle time reaches the server.
constexpr int kSettingsPollMs = 2000;

// The decimal value at the start of a text, as the C runtime reads it; 0
// when there is none.
int leadingNumber(const QString& text)
{
    qint64 value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return static_cast<int>(value);
}

void setRunningMark(X11Connection& x, long pid)
{
    const Atom property = x.atom(kScreensaverRunningProperty);
    if (pid > 0)
        XChangeProperty(x.display(), x.root(), property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    else
        XDeleteProperty(x.display(), x.root(), property);
    XFlush(x.display());
}

} // namespace

ScreensaverActivator::ScreensaverActivator(std::shared_ptr<IProcessStarter> starter) : m_starter(std::move(starter)) {}

ScreensaverActivator::Settings ScreensaverActivator::readSettings()
{
    const RegistryStore user(RegistryHive::CurrentUser);
    Settings settings;
    settings.active = user.ReadString(kDesktopKey, QStringLiteral("ScreenSaveActive")).value_or(QString()) == u"1";
    settings.timeoutSeconds =
        leadingNumber(user.ReadString(kDesktopKey, QStringLiteral("ScreenSaveTimeOut")).value_or(QString()));
    settings.program = user.ReadString(kDesktopKey, QStringLiteral("SCRNSAVE.EXE")).value_or(QString()).trimmed();
    return settings;
}

void ScreensaverActivator::applyServerSettings(const Settings& settings)
{
    // Only changes are applied, so that the user's own xset settings stay
    // until the stored values change.
    if (m_haveApplied && settings.active == m_applied.active && settings.timeoutSeconds == m_applied.timeoutSeconds)
        return;
    m_applied = settings;
    m_haveApplied = true;
    if (settings.active && settings.timeoutSeconds <= 0)
        return; // no idle time stored: the server's stays
    const SystemResult result = currentScreensaverControl()->applySettings(settings.active, settings.timeoutSeconds);
    if (!result.ok)
        std::fprintf(stderr, "orvela-screensaver-activator: %s\n", qPrintable(result.message));
}

void ScreensaverActivator::runScreensaver(void* displayPointer, const Settings& settings)
{
    auto* display = static_cast<Display*>(displayPointer);
    if (!settings.active || settings.program.isEmpty() || !QFileInfo(settings.program).isFile())
        return; // the server's own blanking goes on
    X11Connection mark;
    // The server's saver would cover the screensaver's windows: it is held
    // off while the program runs, which the root window's mark tells others.
    XScreenSaverSuspend(display, True);
    XForceScreenSaver(display, ScreenSaverReset);
    XFlush(display);
    const ProcessId id =
        m_starter->start(settings.program, joinWindowsCommandLine({settings.program, QStringLiteral("/s")}));
    if (id.isValid()) {
        if (mark)
            setRunningMark(mark, static_cast<long>(id.value));
        m_starter->wait(id, -1);
        if (mark)
            setRunningMark(mark, 0);
    } else {
        std::fprintf(stderr, "orvela-screensaver-activator: cannot start %s\n", qPrintable(settings.program));
    }
    XScreenSaverSuspend(display, False);
    XForceScreenSaver(display, ScreenSaverReset);
    // Activations reported while it ran are over.
    XSync(display, True);
}

int ScreensaverActivator::run()
{
    X11Connection x;
    if (!x) {
        std::fprintf(stderr, "orvela-screensaver-activator: no X display\n");
        return 1;
    }
    Display* display = x.display();
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "orvela-screensaver-activator: the X server has no screensaver extension\n");
        return 1;
    }
    setRunningMark(x, 0); // a mark left by an activator that was killed
    XScreenSaverSelectInput(display, x.root(), ScreenSaverNotifyMask);
    applyServerSettings(readSettings());
    XFlush(display);

    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + ScreenSaverNotify)
                continue;
            const auto* notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(&event);
            if (notify->state != ScreenSaverOn)
                continue;
            const Settings settings = readSettings();
            applyServerSettings(settings);
            runScreensaver(display, settings);
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kSettingsPollMs);
        if (r < 0 && errno != EINTR)
            return 1;
        if (r == 0)
            applyServerSettings(readSettings());
        if (r > 0 && (p.revents & (POLLHUP | POLLERR)))
            return 0; // the X session ended
    }
}
