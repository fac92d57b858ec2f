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
    // Signal 0 is not delivered, it only tests whether the process exists; EPERM means that it
    // does but belongs to another user. Zero and negative numbers are refused first because kill
    // takes them for process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::optional<ServerBlanking> BlankingProperty(X11Connection& x, const char* name)
{
    // Anything but exactly four numbers counts as no record.
    const QList<unsigned long> values = x.CardinalProperty(x.Root(), name, XA_CARDINAL);
    if (values.size() != 4)
        return std::nullopt;
    // Stored as CARDINALs: the server's values are small and never negative.
    return ServerBlanking{int(values[0] & 0xffff), int(values[1] & 0xffff), int(values[2] & 0xff),
                          int(values[3] & 0xff)};
}

void SetBlankingProperty(X11Connection& x, const char* name, const std::optional<ServerBlanking>& blanking)
{
    Display* display = x.GetDisplay();
    const Atom property = x.GetAtom(name);
    if (!blanking) {
        XDeleteProperty(display, x.Root(), property);
        return;
    }
    // Xlib expects format-32 data as an array of long, also where a long has 64 bits; an array of
    // int would be misread there.
    const long values[4] = {blanking->timeout, blanking->interval, blanking->preferBlanking, blanking->allowExposures};
    XChangeProperty(display, x.Root(), property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 4);
}

void SetServerBlanking(X11Connection& x, const ServerBlanking& blanking)
{
    // Only queues the request. A refusal shows up at the caller's next SyncAndTakeError.
    XSetScreenSaver(x.GetDisplay(), blanking.timeout, blanking.interval, blanking.preferBlanking,
                    blanking.allowExposures);
}

} // namespace

ServerBlanking ReadServerBlanking(X11Connection& x)
{
    ServerBlanking blanking;
    // Waits for the server's answer, so blanking set earlier on this connection is already in what
    // it returns. Without a connection the default values come back.
    if (x)
        XGetScreenSaver(x.GetDisplay(), &blanking.timeout, &blanking.interval, &blanking.preferBlanking,
                        &blanking.allowExposures);
    return blanking;
}

std::optional<ServerBlanking> RecordedSessionBlanking(X11Connection& x)
{
    return x ? BlankingProperty(x, kSessionBlankingProperty) : std::nullopt;
}

std::optional<ServerBlanking> OrvelaBlanking(X11Connection& x)
{
    if (!x)
        return std::nullopt;
    const std::optional<ServerBlanking> set = BlankingProperty(x, kOrvelaBlankingProperty);
    // The mark counts only while the server still holds exactly these four values. If it says 600
    // seconds and the server has 300, someone else has set the server since, and there is no
    // Orvela blanking.
    if (set && *set == ReadServerBlanking(x))
        return set;
    return std::nullopt;
}

// Keeps the session record equal to the user's own choice. With a mark of 600 and a server at 600
// nothing changes; with the server at 300 the mark is deleted and 300 is recorded as the user's.
void NoteSessionBlanking(X11Connection& x)
{
    if (!x)
        return;
    const ServerBlanking now = ReadServerBlanking(x);
    const std::optional<ServerBlanking> set = BlankingProperty(x, kOrvelaBlankingProperty);
    if (set && *set == now)
        return; // Orvela's own value, not the user's choice
    if (set)
        SetBlankingProperty(x, kOrvelaBlankingProperty, std::nullopt); // the user has set the server since
    // A missing record compares as different from any value, so the first call writes one; an
    // equal record is not written again.
    if (RecordedSessionBlanking(x) != now)
        SetBlankingProperty(x, kSessionBlankingProperty, now);
    x.SyncAndTakeError();
}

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
    // States other than on, such as off or disabled, count as not running.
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
    // 0 means that the server's screensaver is switched off, which callers can tell from the empty
    // result for no display.
    return std::max(timeout, 0);
}

SystemResult X11ScreensaverControl::ApplySettings(bool active, int timeoutSeconds)
{
    X11Connection x;
    if (!x)
        return SystemResult::Failure(
            QStringLiteral("There is no X display: the screensaver settings stay stored only."));
    // Starts from the current values so that only the timeout changes; interval, blanking
    // preference and exposures are passed on as they are.
    ServerBlanking blanking = ReadServerBlanking(x);
    // The server counts in seconds in a 16-bit field; 0 switches it off and
    // -1 brings back the server's own default.
    blanking.timeout = !active ? 0 : timeoutSeconds <= 0 ? -1 : std::min(timeoutSeconds, int(SHRT_MAX));
    if (!SetBlankingInUsersPlace(x, blanking))
        return SystemResult::Failure(QStringLiteral("The X server refused the screensaver settings."));
    return SystemResult::Ok();
}

// The order matters: record the user's values, mark the new ones, set the server, then check. On
// success the mark holds what the server really reports.
bool SetBlankingInUsersPlace(X11Connection& x, const ServerBlanking& blanking)
{
    if (!x)
        return false;
    // Must come before the server is changed, or the user's values would be lost. On a repeated
    // call the server still holds Orvela's marked values, and the user's record stays untouched.
    NoteSessionBlanking(x);
    // Marked as Orvela's before the server has it: an activator killed in
    // between leaves the user's blanking on the server, which is never taken
    // for Orvela's.
    if (blanking.timeout >= 0)
        SetBlankingProperty(x, kOrvelaBlankingProperty, blanking);
    // For -1 no mark is written above: it would read back as 65535 through the 16-bit mask and
    // never match the server. The mark is made from the server's answer further down.
    SetServerBlanking(x, blanking);
    if (x.SyncAndTakeError() != 0) {
        // The server has kept its old values, so a mark for the refused ones no longer matches and
        // is removed again.
        NoteSessionBlanking(x);
        return false;
    }
    // The server's default has its own value.
    SetBlankingProperty(x, kOrvelaBlankingProperty, ReadServerBlanking(x));
    // An error from writing the mark is dropped here: the blanking itself is already in place, so
    // the result stays true.
    x.SyncAndTakeError();
    return true;
}

void RestoreSessionBlanking(X11Connection& x)
{
    if (!x)
        return;
    // Puts the user's values back only while the server still has Orvela's. If the user chose 900
    // seconds after Orvela set 600, the mark no longer matches and the 900 stays.
    if (OrvelaBlanking(x)) {
        if (const std::optional<ServerBlanking> users = RecordedSessionBlanking(x))
            SetServerBlanking(x, *users);
        SetBlankingProperty(x, kOrvelaBlankingProperty, std::nullopt);
        x.SyncAndTakeError();
    }
    // Brings mark and record in line with the server in both cases: a stale mark goes, and values
    // the user set in the meantime become the new record.
    NoteSessionBlanking(x);
}
