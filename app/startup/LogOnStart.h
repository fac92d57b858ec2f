// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// Starting the program at log-on: the desktop session starts what the
// user's XDG autostart folder lists, so the setting "Start at log on" is
// kept as the entry $XDG_CONFIG_HOME/autostart/orvela.desktop, which runs
// the installed program with "/startup" (hidden in the tray).

// The entry's path; empty when the configuration folder is unknown.
QString LogOnStartEntryPath();

// Writes the entry (on) or removes it (off). True when the folder now
// matches the request.
bool SetLogOnStartEntry(bool on);
