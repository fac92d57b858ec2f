// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/X11ScreensaverControl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/system/X11Connection.h"

namespace {

bool IsProcessAlive(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

bool X11ScreensaverControl::IsServerScreensaverOn()
{
    X11Connection x;
    if (!x)
        return false;
    // The activator's mark counts while the screensaver it names runs: a
    // mark left behind by an activator that was killed is not believed.
    const QList<unsigned long> mark = x.CardinalProperty(x.Root(), kScreensaverRunningProperty, XA_CARDINAL);
    if (!mark.isEmpty() && IsProcessAlive(static_cast<long>(mark.first())))
        return true;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(x.GetDisplay(), &eventBase, &errorBase))
        return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return false;
    bool on = false;
    if (XScreenSaverQueryInfo(x.GetDisplay(), x.Root(), info))
        on = info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

std::optional<int> X11ScreensaverControl::ServerTimeoutSeconds()
{
    X11Connection x;
    if (!x)
        return std::nullopt;
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;
    XGetScreenSaver(x.GetDisplay(), &timeout, &interval, &preferBlanking, &allowExposures);
    return std::max(timeout, 0);
}

SystemResult X11ScreensaverControl::ApplySettings(bool active, int timeoutSeconds)
{
    X11Connection x;
    if (!x)
        return SystemResult::Failure(
            QStringLiteral("There is no X display: the screensaver settings stay stored only."));
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;
    XGetScreenSaver(x.GetDisplay(), &timeout, &interval, &preferBlanking, &allowExposures);
    // The server counts in seconds in a 16-bit field; 0 switches it off and
    // -1 brings back the server's own default.
    const int seconds = !active ? 0 : timeoutSeconds <= 0 ? -1 : std::min(timeoutSeconds, int(SHRT_MAX));
    XSetScreenSaver(x.GetDisplay(), seconds, interval, preferBlanking, allowExposures);
    if (x.SyncAndTakeError() != 0)
        return SystemResult::Failure(QStringLiteral("The X server refused the screensaver settings."));
    return SystemResult::Ok();
}
