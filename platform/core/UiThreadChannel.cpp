// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/UiThreadChannel.h"

#include <chrono>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

UiThreadChannel& UiThreadChannel::Instance()
{
    static UiThreadChannel channel;
    return channel;
}

bool UiThreadChannel::OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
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
        {
            std::lock_guard lock(m_mutex);
            call->done = true;
        }
        m_served.notify_all();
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
    for (;;) {
        unsigned long seen = 0;
        {
            std::lock_guard lock(m_mutex);
            seen = m_wakeCount;
        }
        ServePendingCalls();
        if (done())
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(pollMs),
                           [&] { return !m_calls.empty() || m_wakeCount != seen; });
    }
}
