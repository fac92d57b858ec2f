// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/image/Image.h"

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the decode threads' count, one for the process
std::atomic<int> g_threadCount{0};

int HardwareThreads()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : int(std::min(hw, 64u));
}

// How far below the interactive programs (nice 0) the helpers run: the
// desktop stays responsive while a wallpaper is composed on every core.
constexpr int HelperNice = 10;

// One job: tasks 0..count-1 taken one by one from a shared counter by the
// caller and by any helper that picks the job up. A task is claimed only by
// a thread that runs it at once, so every task that no helper has begun is
// left to the caller.
struct Job
{
    const std::function<void(int)>* work = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    // The first exception a task threw, handed to the caller once every
    // task begun has ended; the tasks not yet begun are then passed over.
    std::exception_ptr error;
    std::atomic<bool> failed{false};

    // Runs tasks until none is left.
    void RunTasks()
    {
        for (;;) {
            const int k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count)
                return;
            if (!failed.load(std::memory_order_relaxed)) {
                try {
                    (*work)(k);
                } catch (...) {
                    std::lock_guard lock(mutex);
                    if (!error)
                        error = std::current_exception();
                    failed = true;
                }
            }
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

class ThreadPool
{
  public:
    static ThreadPool& Instance()
    {
        // Never destroyed: helpers may still be waiting when the process
        // ends, and a static destructor would have to join them.
        // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the one pool of the process
        static ThreadPool* pool = new ThreadPool(HardwareThreads() - 1);
        return *pool;
    }

    // Runs the tasks on the calling thread and at most `helpers` others;
    // rethrows what a task threw.
    void Run(int count, int helpers, const std::function<void(int)>& work)
    {
        auto job = std::make_shared<Job>();
        job->work = &work;
        job->count = count;
        // Helpers beyond the tasks the caller leaves would find nothing.
        const int wanted = std::min({helpers, count - 1, int(m_threads.size())});
        if (wanted > 0) {
            std::lock_guard lock(m_mutex);
            for (int i = 0; i < wanted; ++i)
                m_queue.push_back(job);
            m_wake.notify_all();
        }
        job->RunTasks();
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == count; });
        if (job->error)
            std::rethrow_exception(job->error);
    }

  private:
    explicit ThreadPool(int helpers)
    {
        for (int i = 0; i < helpers; ++i) {
            try {
                m_threads.emplace_back([this] { Serve(); });
                m_threads.back().detach();
            } catch (const std::system_error&) {
                break; // no more threads to be had: fewer helpers
            }
        }
    }

    void Serve()
    {
        // Linux gives each thread its own nice value.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), HelperNice);
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            job->RunTasks();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::vector<std::thread> m_threads;
};

} // namespace

void SetImageThreadCount(int count)
{
    g_threadCount.store(std::max(0, count));
}

int GetImageThreadCount()
{
    const int set = g_threadCount.load();
    return set > 0 ? set : HardwareThreads();
}

namespace {

// The count of free cores, read at most every few milliseconds: image
// operations start many small jobs, and the count is a moment's view only.
int FreeCores()
{
    using Clock = std::chrono::steady_clock;
    static std::atomic<bool> known{false};
    static std::atomic<std::int64_t> readAt{0};
    static std::atomic<int> lastFree{0};
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
    if (known.load(std::memory_order_acquire) && now - readAt.load(std::memory_order_relaxed) < 5000)
        return lastFree.load(std::memory_order_relaxed);
    int cores = HardwareThreads();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = std::clamp(CPU_COUNT(&allowed), 1, cores);
    // The fourth field of /proc/loadavg: runnable threads now, this one
    // among them, "/" all threads.
    int running = 0;
    if (std::FILE* load = std::fopen("/proc/loadavg", "re")) {
        double average[3];
        if (std::fscanf(load, "%lf %lf %lf %d/", &average[0], &average[1], &average[2], &running) != 4)
            running = 0;
        std::fclose(load);
    }
    // Unknown: every core, as without the count.
    const int free = running <= 0 ? cores - 1 : std::clamp(cores - running, 0, cores - 1);
    lastFree.store(free, std::memory_order_relaxed);
    readAt.store(now, std::memory_order_relaxed);
    known.store(true, std::memory_order_release);
    return free;
}

} // namespace

int ImageThreadsFreeNow()
{
    const int set = g_threadCount.load();
    return set > 0 ? set : std::min(HardwareThreads(), 1 + FreeCores());
}

void ParallelRows(int count, int minRowsPerThread, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    // Only as many threads as there are free cores: a helper at its low
    // priority on a busy core is held back for many time slices once it has
    // taken a chunk, and the caller would wait for it.
    int threads = ImageThreadsFreeNow();
    threads = std::min(threads, std::max(1, count / std::max(1, minRowsPerThread)));
    if (threads <= 1) {
        work(0, count);
        return;
    }
    // A few chunks per thread, taken one by one: a helper that the machine
    // runs late holds up a small piece only.
    const int chunks = std::min(threads * 4, std::max(threads, count / std::max(1, minRowsPerThread)));
    const auto chunkStart = [&](int k) { return int(std::int64_t(count) * k / chunks); };
    ThreadPool::Instance().Run(chunks, threads - 1, [&](int k) { work(chunkStart(k), chunkStart(k + 1)); });
}
