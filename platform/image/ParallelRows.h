// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

// Runs work(begin, end) over the rows 0..count-1 split into contiguous
// chunks, one per image thread free now (ImageThreadsFreeNow below; the
// calling thread takes part). Each row is
// handled exactly once and by a function of the row alone, so results never
// depend on the number of threads. Small jobs (fewer than minRowsPerThread
// rows per thread) run on fewer threads.
//
// The helpers come from one pool of threads made once for the process, run
// at a lower priority than the desktop's interactive programs (a wallpaper
// is background work) and wait idle between jobs. The calling thread works
// through the chunks itself too, so a job always finishes even when every
// helper is busy elsewhere; a nested call is safe. A task that throws ends
// no thread: once the chunks begun have ended, the first exception is
// thrown to the caller (the chunks not begun by then are not run).
void ParallelRows(int count, int minRowsPerThread, const std::function<void(int begin, int end)>& work);

// How many image threads may work now without waiting for a core: the
// number set by SetImageThreadCount when one is set; by default one for the
// caller and one per core that no runnable thread holds at this moment
// (the kernel's count of runnable threads against the cores this process
// may use). On a busy machine a helper at low priority can be held back for
// many time slices once it has begun a piece of work, and the caller then
// waits for it: work that splits into one piece per thread is split only
// over cores that are free. The count of runnable threads is read again
// after a few milliseconds at the most.
int ImageThreadsFreeNow();
