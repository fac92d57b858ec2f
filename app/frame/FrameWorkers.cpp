// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/FrameWorkers.h"

#include "platform/core/UiThreadChannel.h"

CFrameWorkers::~CFrameWorkers()
{
    // No worker is left behind that could still use its record.
    JoinAll();
}

void CFrameWorkers::JoinAll()
{
    // Waiting comes before joining because a worker may be blocked in a call to this thread, such
    // as FrameRandomSource::Next; a bare join would then never return.
    WaitForAll();
    for (Worker& worker : m_threads)
        worker.thread.join();
    m_threads.clear();
}

void CFrameWorkers::JoinEnded()
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // A free record does not prove that its thread has finished, so the flag set after body
        // decides; the join then waits only for the thread's last instructions.
        if (it->ended->load()) {
            it->thread.join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

void CFrameWorkers::Start(WORKER_THREAD_DATA& record, CMainFrame* frame, std::function<void()> body)
{
    JoinEnded();
    record.mainWindow = frame;
    // The list never moves its elements, so the address put in record.thread holds while other
    // workers come and go.
    Worker& worker = m_threads.emplace_back();
    worker.ended = std::make_shared<std::atomic<bool>>(false);
    // Busy from before the thread runs; only the worker frees the record.
    record.thread = &worker.thread;
    worker.thread = std::thread([body = std::move(body), ended = worker.ended] {
        body();
        *ended = true;
    });
}

void CFrameWorkers::WaitForWallpaperUpdate()
{
    UiThreadChannel::Instance().WaitForWorker([this] { return !m_wallpaperUpdate.IsBusy(); });
}

void CFrameWorkers::WaitForAll()
{
    UiThreadChannel::Instance().WaitForWorker([this] { return !AnyBusy(); });
}

bool CFrameWorkers::WaitForAllFor(int timeoutMs)
{
    return UiThreadChannel::Instance().WaitForWorkerFor([this] { return !AnyBusy(); }, timeoutMs);
}

bool CFrameWorkers::AnyBusy() const
{
    return m_wallpaperUpdate.IsBusy() || m_screensaver.IsBusy() || m_newWallpapers.IsBusy();
}

void CFrameWorkers::Free(WORKER_THREAD_DATA& record)
{
    record.mainWindow = nullptr;
    record.value = 0;
    // This goes after the other fields, since null here is what makes IsBusy report the record as
    // free.
    record.thread = nullptr;
    UiThreadChannel::Instance().Wake();
}
