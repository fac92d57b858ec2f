// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QString>

// Failures the user must know of, told to the user and not only to standard
// error (a tray program's standard error is a log nobody reads): the
// wallpaper or the settings could not be saved, the desktop did not take the
// wallpaper, a desktop that must be restarted to show it. The code that
// meets the failure writes its line to standard error as before and raises a
// notice beside it; the main program's frame shows notices (as a desktop
// notification, else as a balloon by its tray icon). In programs without a
// frame (the screensaver program, the utilities) nothing more is shown.
//
// Each cause is told once while it lasts, however often it comes back (at
// every scheduled change of a full disk): a cause is told again only after
// ResolveUserNotice said it was over. Causes are short fixed names,
// optionally with the file or monitor they concern ("wallpaper-save",
// "settings-save:/home/u/.config/..."), never a text that changes with each
// failure.

// Raises a notice. Any thread, any locks held: the handler runs later on the
// user-interface thread, from its event loop, and the call never waits for it.
// The text is what the user reads, in the language in force: a resource
// string looked up where the notice is raised (look-ups are safe from any
// thread), with the file and the reason as its arguments.
void RaiseUserNotice(const QString& cause, const QString& text);

// The cause is over (the save worked again): its next failure is told again.
// Any thread.
void ResolveUserNotice(const QString& cause);

// The failure told for the cause did not happen after all (the desktop's
// program was late, and shows the picture now): the notice is taken back
// where it still shows, and the cause is over as after ResolveUserNotice. A
// cause not told now is only over. Any thread, any locks held: the withdrawer
// runs later on the user-interface thread, after the notice was shown.
void WithdrawUserNotice(const QString& cause);

// What shows a notice, called on the user-interface thread with the cause and
// the text; an empty handler shows nothing. Returns the previous handler.
using UserNoticeHandler = std::function<void(const QString& cause, const QString& text)>;
UserNoticeHandler SetUserNoticeHandler(UserNoticeHandler handler);

// What takes a notice back, called on the user-interface thread with the
// cause of a notice it was handed before; an empty one takes nothing back.
// Returns the previous one.
using UserNoticeWithdrawer = std::function<void(const QString& cause)>;
UserNoticeWithdrawer SetUserNoticeWithdrawer(UserNoticeWithdrawer withdrawer);
