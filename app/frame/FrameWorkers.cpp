// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/FrameWorkers.h"

#include <QThread>

#include "platform/core/UiThreadChannel.h"

CFrameWorkers::~CFrameWorkers()
{
    // No worker is left behind that could still use its record.
    JoinAll();
}

void CFrameWorkers::JoinAll()
{
    WaitForAll();
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
    m_threads.clear();
}

void CFrameWorkers::Start(WORKER_THREAD_DATA& record, CMainFrame* frame, std::function<void()> body)
{
    record.mainWindow = frame;
    QThread* thread = QThread::create(std::move(body));
    // Busy from before the thread runs; only the worker frees the record.
    record.thread = thread;
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CFrameWorkers::WaitForWallpaperUpdate()
{
    UiThreadChannel::Instance().WaitForWorker([this] { return !m_wallpaperUpdate.IsBusy(); });
}

void CFrameWorkers::WaitForAll()
{
    UiThreadChannel::Instance().WaitForWorker(
        [this] { return !m_wallpaperUpdate.IsBusy() && !m_screensaver.IsBusy() && !m_newWallpapers.IsBusy(); });
}
