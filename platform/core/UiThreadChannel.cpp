// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/UiThreadChannel.h"

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

// Functions from other threads pass through one queue, m_calls, to the application's thread.
// Sending and posting both append, signal m_changed and queue an event, so a running wait or the
// event loop reaches ServePendingCalls. m_mutex guards queue, done flags and m_wakeCount, and is
// released while a function runs.
UiThreadChannel& UiThreadChannel::Instance()
{
    static UiThreadChannel channel;
    return channel;
}

bool UiThreadChannel::OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application each thread counts as the UI thread, so SendToUiThread runs the
    // function in place.
    return !app || QThread::currentThread() == app->thread();
}

void UiThreadChannel::PostWakeUp()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { UiThreadChannel::Instance().ServePendingCalls(); }, Qt::QueuedConnection);
}

void UiThreadChannel::SendToUiThread(const std::function<void()>& function)
{
    if (OnUiThread()) {
        function();
        return;
    }
    // Lives on this stack while the queue holds its address; the wait for done keeps it alive
    // until the function has run.
    Call call;
    call.function = function;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(&call);
    }
    m_changed.notify_all();
    PostWakeUp();
    std::unique_lock lock(m_mutex);
    m_served.wait(lock, [&] { return call.done; });
}

void UiThreadChannel::PostToUiThread(std::function<void()> function)
{
    auto* call = new Call;
    call->function = std::move(function);
    call->posted = true;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    m_changed.notify_all();
    PostWakeUp();
}

int UiThreadChannel::ServePendingCalls()
{
    int served = 0;
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_calls.empty())
                break;
            call = m_calls.front();
            m_calls.pop_front();
        }
        call->function();
        if (call->posted) {
            delete call;
        } else {
            {
                std::lock_guard lock(m_mutex);
                // Set under the mutex, so the sender cannot miss it between testing done and
                // sleeping. The sender may then return, ending the Call's life.
                call->done = true;
            }
            m_served.notify_all();
        }
        ++served;
    }
    return served;
}

void UiThreadChannel::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_wakeCount;
    }
    m_changed.notify_all();
}

void UiThreadChannel::WaitForWorker(const std::function<bool()>& done, int pollMs)
{
    WaitUntil(done, pollMs, std::nullopt);
}

bool UiThreadChannel::WaitForWorkerFor(const std::function<bool()>& done, int timeoutMs)
{
    return WaitUntil(done, 500, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
}

bool UiThreadChannel::WaitUntil(const std::function<bool()>& done, int pollMs,
                                std::optional<std::chrono::steady_clock::time_point> deadline)
{
    for (;;) {
        unsigned long seen = 0;
        {
            std::lock_guard lock(m_mutex);
            // Read before done() is tested: a Wake() between that test and the wait makes the
            // count differ from seen, and the wait ends at once.
            seen = m_wakeCount;
        }
        ServePendingCalls();
        if (done())
            return true;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(pollMs);
        if (deadline) {
            // Tested after done(), so a timeout of 0 still serves and checks once. With 700 ms and
            // a 500 ms poll, the waits last up to 500, then 200 ms.
            if (std::chrono::steady_clock::now() >= *deadline)
                return false;
            until = std::min(until, *deadline);
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait_until(lock, until, [&] { return !m_calls.empty() || m_wakeCount != seen; });
    }
}
