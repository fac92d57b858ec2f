// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// The end of an X server that a test started for itself: SIGTERM, then
// SIGKILL when the server has not ended within waitMs, and the process reaped
// either way (no pid: nothing to end). Then DISPLAY as it was before the
// server: previousDisplay when there was one, else unset.
void EndServer(long pid, int waitMs, bool hadDisplay, const QString& previousDisplay);
