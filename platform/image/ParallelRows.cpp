// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/image/Image.h"

namespace {
std::atomic<int> g_threadCount{0};
}

void SetImageThreadCount(int count)
{
    g_threadCount.store(std::max(0, count));
}

int GetImageThreadCount()
{
    const int set = g_threadCount.load();
    if (set > 0)
        return set;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : int(std::min(hw, 64u));
}

void ParallelRows(int count, int minRowsPerThread, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    int threads = GetImageThreadCount();
    threads = std::min(threads, std::max(1, count / std::max(1, minRowsPerThread)));
    if (threads <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    const auto chunkStart = [&](int k) { return int(std::int64_t(count) * k / threads); };
    int started = 1;
    try {
        for (; started < threads; ++started)
            pool.emplace_back([&, k = started] { work(chunkStart(k), chunkStart(k + 1)); });
    } catch (const std::system_error&) {
        // No more threads to be had: this thread does the chunks left over.
    }
    work(0, chunkStart(1));
    for (int k = started; k < threads; ++k)
        work(chunkStart(k), chunkStart(k + 1));
    for (auto& t : pool)
        t.join();
}
