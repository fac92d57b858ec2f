// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QList>
#include <QtGlobal>

// The processes that a started program brought into being, wherever they
// went: a screensaver's helper may start a session or a process group of its
// own (setsid, setpgid) or be orphaned on purpose (a double fork), and still
// covers the screen until it is ended with the screensaver. Any thread.

// Makes this process the child subreaper of what it starts: a descendant
// whose parent ends becomes this process's child instead of init's, so that
// it is still found, and ended, with the program it came from (Linux only;
// false where the system refuses).
bool BecomeChildSubreaper();

// Starts a child with `start` (which gives its process id, or a value <= 0
// on failure) and records it as one this process started itself, so that it
// is never taken for an orphan of another program.
qint64 StartRecordedChild(const std::function<qint64()>& start);

// The child was reaped: its id may be given out again.
void ForgetStartedChild(qint64 pid);

// The live processes (zombies do not count) that belong to the program
// started as `pid`, as /proc shows them now: the program itself until it is
// reaped (while StartRecordedChild's record of it stands), the members of the process group it leads, everything
// below these in the process tree whatever group or session it moved to,
// and, in a child subreaper, the orphans it adopted (its children that it
// did not start) with everything below them. A subreaper runs one such
// program at a time: whatever it adopted came from that one. Reaps the
// orphans this process adopted that have ended.
QList<qint64> ProcessFamily(qint64 pid);

// When the process started (clock ticks after boot); 0 when it is gone or
// has ended. A process id with another start time is another process.
quint64 ProcessStartTime(qint64 pid);
