// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QList>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include "platform/core/UiThreadChannel.h"

namespace {

// The exit sequence's case: the UI thread waits for a worker that keeps
// asking it for things (random numbers) while a posted event is queued. The
// calls are all served inside the wait; the posted event runs only after it.
TEST(UiThreadChannel, WaitServesWorkerCallsButNotPostedEvents)
{
    UiThreadChannel& channel = UiThreadChannel::Instance();
    bool postedRan = false;
    QMetaObject::invokeMethod(
        qApp, [&] { postedRan = true; }, Qt::QueuedConnection);
    bool timerRan = false;
    QTimer::singleShot(0, qApp, [&] { timerRan = true; });

    std::atomic<bool> workerBusy{true};
    int served = 0;
    bool allOnUiThread = true;
    QThread* uiThread = QThread::currentThread();
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) {
            const int value = channel.Send<int>([&] {
                allOnUiThread = allOnUiThread && QThread::currentThread() == uiThread;
                return ++served;
            });
            if (value != i + 1)
                break;
        }
        workerBusy = false;
        channel.Wake();
    });
    channel.WaitForWorker([&] { return !workerBusy.load(); });
    worker.join();

    EXPECT_EQ(served, 500);
    EXPECT_TRUE(allOnUiThread);
    EXPECT_FALSE(postedRan);
    EXPECT_FALSE(timerRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(postedRan);
    EXPECT_TRUE(timerRan);
}

// A worker hands its results back by posting, mixed with calls it sends for
// values it needs: the UI thread runs them all in the order they were made,
// inside a wait as from the event loop; the wait ends on the last post. A
// bounded wait gives up on a worker that never ends.
TEST(UiThreadChannel, PostedAndSentCallsRunInTheirOrderAndBoundedWaitsGiveUp)
{
    UiThreadChannel& channel = UiThreadChannel::Instance();
    for (const bool insideWait : {true, false}) {
        SCOPED_TRACE(insideWait ? "inside a wait" : "from the event loop");
        QList<int> order;
        bool ended = false;
        std::thread worker([&] {
            for (int i = 0; i < 300; ++i) {
                if (i % 3 == 0)
                    channel.SendToUiThread([&order, i] { order.append(i); });
                else
                    channel.PostToUiThread([&order, i] { order.append(i); });
            }
            channel.PostToUiThread([&ended] { ended = true; });
        });
        if (insideWait) {
            EXPECT_TRUE(channel.WaitForWorkerFor([&] { return ended; }, 10000));
        } else {
            const QDeadlineTimer deadline(10000);
            while (!ended && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        worker.join();
        ASSERT_EQ(order.size(), 300);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(order[i], i);
    }
    EXPECT_FALSE(channel.WaitForWorkerFor([] { return false; }, 100));
}

// Outside a wait the ordinary event loop serves a worker's call.
TEST(UiThreadChannel, EventLoopServesCallsOutsideWaits)
{
    UiThreadChannel& channel = UiThreadChannel::Instance();
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = channel.Send<int>([] { return 42; });
        done = true;
    });
    const QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(result, 42);
}

// A worker that frees its record without waking the wait is still noticed at
// the next look; a call from the UI thread itself runs at once.
TEST(UiThreadChannel, WaitEndsWithoutWakeAndUiThreadCallsRunInline)
{
    UiThreadChannel& channel = UiThreadChannel::Instance();
    std::atomic<bool> busy{true};
    std::thread worker([&] { busy = false; });
    channel.WaitForWorker([&] { return !busy.load(); }, 20);
    worker.join();
    EXPECT_FALSE(busy);

    bool ran = false;
    channel.SendToUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
