// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

// Runs work(begin, end) over the rows 0..count-1 split into contiguous
// chunks, one per worker thread (the calling thread takes the first chunk).
// Each row is handled exactly once and by a function of the row alone, so
// results never depend on the number of threads. Small jobs (fewer than
// minRowsPerThread rows per thread) run on fewer threads.
void ParallelRows(int count, int minRowsPerThread, const std::function<void(int begin, int end)>& work);
