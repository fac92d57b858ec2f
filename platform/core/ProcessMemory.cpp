// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/ProcessMemory.h"

#include <malloc.h>

#include <QThreadPool>
#include <QtGlobal>

namespace {

// Blocks from this size on are mapped from the system and unmapped when
// freed (glibc's own starting value).
constexpr int kMappedFrom = 128 * 1024;
// Free memory at the top of a heap beyond this goes back to the system.
constexpr int kTrimmedFrom = 128 * 1024;

} // namespace

void SetUpProcessMemory()
{
    // glibc raises both limits after a mapped block is freed (up to 32 MB
    // mapped, twice that kept at a heap's top), so that from then on a
    // canvas-sized picture comes from the heap of the thread that made it
    // and stays there once freed. The pictures are made on worker threads
    // that come and go, and each new thread may take another heap: after
    // every blank of the screen (Qt's idle threads end meanwhile) one more
    // heap kept a canvas, 25 MB for three monitors, for good. Fixed limits
    // keep every large block mapped and give it back when it is freed.
    // Called before the program starts any thread.
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);  // NOLINT(concurrency-mt-unsafe)
    mallopt(M_TRIM_THRESHOLD, kTrimmedFrom); // NOLINT(concurrency-mt-unsafe)

    bool valid = false;
    const int expiryMs = qEnvironmentVariableIntValue("ORVELA_POOLED_THREAD_EXPIRY_MS", &valid);
    if (valid)
        QThreadPool::globalInstance()->setExpiryTimeout(expiryMs);
}
