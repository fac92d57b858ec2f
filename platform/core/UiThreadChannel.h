// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// Calls from worker threads onto the user-interface thread, and the UI
// thread's waits for workers, as a worker's SendMessage and the frame's
// message-dispatching waits work on Windows.
//
// A worker's SendToUiThread blocks until the UI thread has run the call. The
// UI thread serves such calls from its event loop (a queued wake-up), from
// nested modal loops, and inside WaitForWorker, which serves ONLY these calls:
// posted events, timers and input stay queued until the wait ends, so no
// command or timer runs inside a wait. (Qt::BlockingQueuedConnection would
// deadlock while the UI thread waits.)
//
// Needs no widgets: engine code may use it. The UI thread is the thread of
// the QCoreApplication.
class UiThreadChannel
{
  public:
    static UiThreadChannel& Instance();

    // Runs call on the UI thread and returns when it has run. On the UI
    // thread itself the call runs at once. Runs on any thread.
    void SendToUiThread(const std::function<void()>& call);

    // Queues call for the UI thread and returns at once. Calls posted and
    // sent by any thread run in the order they were made, from the event
    // loop and inside WaitForWorker alike: a worker that posts its result
    // and its end knows the UI thread sees them in that order, even while
    // it waits for that worker. Runs on any thread.
    void PostToUiThread(std::function<void()> call);

    // Convenience: returns the call's result.
    template <typename R> R Send(const std::function<R()>& call)
    {
        R result{};
        SendToUiThread([&] { result = call(); });
        return result;
    }

    // UI thread: returns once done() is true. done() is looked at after every
    // served call, after Wake(), and at least every pollMs milliseconds; in
    // between only calls sent by workers run.
    void WaitForWorker(const std::function<bool()>& done, int pollMs = 500);
    // The same, giving up after timeoutMs: false when done() was still
    // false then.
    bool WaitForWorkerFor(const std::function<bool()>& done, int timeoutMs);

    // Any thread: makes a running WaitForWorker look at its condition now
    // (a worker calls it after freeing its record).
    void Wake();

    // UI thread: runs the calls waiting now. Returns how many ran.
    int ServePendingCalls();

    static bool OnUiThread();

  private:
    struct Call
    {
        std::function<void()> function;
        bool done = false;
        bool posted = false; // nobody waits: deleted once it has run
    };

    UiThreadChannel() = default;
    void PostWakeUp();
    bool WaitUntil(const std::function<bool()>& done, int pollMs,
                   std::optional<std::chrono::steady_clock::time_point> deadline);

    std::mutex m_mutex;
    std::condition_variable m_changed; // a call arrived or Wake() was called
    std::condition_variable m_served;  // a call finished
    std::deque<Call*> m_calls;
    unsigned long m_wakeCount = 0;
};
