// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QString>

class QObject;

// The desktop's notification service (org.freedesktop.Notifications on the
// session bus: xfce4-notifyd, notification-daemon, the one of GNOME or KDE
// Plasma ...), where the user's desktop shows short messages of programs.
class DesktopNotifications
{
  public:
    // A notification service runs on the session bus, or the bus can start
    // one when it is asked.
    static bool IsAvailable();

    // Asks the service to show a message: the program's name, an icon name
    // of the desktop's theme, a title and a text, for timeoutMs. done(true,
    // id) once the service has taken it, with the id it gave the message
    // (for Close); done(false, 0) when there is no service or it refused.
    // done runs on context's thread, and not at all once context is gone.
    static void Notify(const QString& appName, const QString& iconName, const QString& title, const QString& text,
                       int timeoutMs, QObject* context, std::function<void(bool shown, uint id)> done);

    // Takes a message back: the service removes it from the screen and from
    // the list of messages it keeps. A message already gone is no error.
    static void Close(uint id);
};
