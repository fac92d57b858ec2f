// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

class CMainFrame;

// The frame's three worker records (wallpaper update, screensaver starter,
// new-wallpapers check) and the threads that run them. At most one worker of
// each kind runs at a time. User-interface thread, except where said.
//
// The workers run on plain standard threads, not QThread: they need no event
// loop of their own (they reach the frame through UiThreadChannel), and ThreadSanitizer, which sets aside every report
// on a thread that Qt started (scripts/sanitizers/tsan.supp), then still sees their races.
class CFrameWorkers
{
  public:
    // One record per kind of worker. Busy while thread is not null: set by
    // the starter before the thread runs, cleared by the worker's last call
    // posted to the user-interface thread (Free), once the frame has taken
    // what the worker posted before.
    struct WORKER_THREAD_DATA
    {
        std::atomic<std::thread*> thread{nullptr};
        std::atomic<CMainFrame*> mainWindow{nullptr};
        std::atomic<int> value{0};              // seed; new-wallpapers: newest number found
        std::atomic<bool> userInitiated{false}; // wallpaper update only
        std::atomic<int> previous{0};           // new-wallpapers only
        std::atomic<bool> forced{false};        // new-wallpapers only
        bool IsBusy() const { return thread.load() != nullptr; }
    };

    CFrameWorkers() = default;
    CFrameWorkers(const CFrameWorkers&) = delete;
    CFrameWorkers& operator=(const CFrameWorkers&) = delete;
    ~CFrameWorkers();

    WORKER_THREAD_DATA& WallpaperUpdate() { return m_wallpaperUpdate; }
    WORKER_THREAD_DATA& Screensaver() { return m_screensaver; }
    WORKER_THREAD_DATA& NewWallpapers() { return m_newWallpapers; }
    const WORKER_THREAD_DATA& WallpaperUpdate() const { return m_wallpaperUpdate; }
    const WORKER_THREAD_DATA& Screensaver() const { return m_screensaver; }
    const WORKER_THREAD_DATA& NewWallpapers() const { return m_newWallpapers; }

    // Marks the record busy for the frame and runs body on a thread of its
    // own; the body's last call posted to the user-interface thread frees
    // the record.
    void Start(WORKER_THREAD_DATA& record, CMainFrame* frame, std::function<void()> body);

    // Waits until the wallpaper update record is free, serving only the calls
    // that workers send to this thread.
    void WaitForWallpaperUpdate();
    // The same for all three records.
    void WaitForAll();
    // The same within timeoutMs; false when a record was still busy then.
    bool WaitForAllFor(int timeoutMs);
    // Some worker still runs (its record is busy).
    bool AnyBusy() const;

    // The record is free again: the frame may start the next worker of this
    // kind. User-interface thread.
    static void Free(WORKER_THREAD_DATA& record);
    // Waits for every worker and its thread to end and deletes the threads
    // that are left (the frame's end: no worker may call it afterwards).
    void JoinAll();

  private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended; // set as the thread's very last action
    };
    // Joins the threads whose workers have ended.
    void JoinEnded();

    WORKER_THREAD_DATA m_wallpaperUpdate;
    WORKER_THREAD_DATA m_screensaver;
    WORKER_THREAD_DATA m_newWallpapers;
    std::list<Worker> m_threads;
};
