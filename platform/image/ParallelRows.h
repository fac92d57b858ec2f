// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

// Runs work(begin, end) over the rows 0..count-1 split into contiguous
// chunks, one per image thread (the calling thread takes part). Each row is
// handled exactly once and by a function of the row alone, so results never
// depend on the number of threads. Small jobs (fewer than minRowsPerThread
// rows per thread) run on fewer threads.
//
// The helpers come from one pool of threads made once for the process, run
// at a lower priority than the desktop's interactive programs (a wallpaper
// is background work) and wait idle between jobs. The calling thread works
// through the chunks itself too, so a job always finishes even when every
// helper is busy elsewhere; a nested call is safe.
void ParallelRows(int count, int minRowsPerThread, const std::function<void(int begin, int end)>& work);

// Runs work(k) for k = 0..count-1, each on a thread of its own where the
// pool has one free (the calling thread runs the rest). For jobs whose tasks
// share their work among themselves (taking the next item from a common
// counter): no task may wait for another one that has not started.
void ParallelTasks(int count, const std::function<void(int task)>& work);

// The threads for a job whose tasks wait for each other (a wavefront): the
// image threads, but on a machine whose cores are already busy only as many
// as there are idle cores (at least one). A task waiting for a helper that
// the busy machine does not run would hold up the whole job; the result is
// the same either way. An explicit SetImageThreadCount is taken as it is.
int CoupledImageThreadCount();
