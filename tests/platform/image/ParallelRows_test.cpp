// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The image threads' pool: every row handled once whatever the thread
// count, a job started from inside another job, and a task that throws,
// which reaches the caller instead of ending the process.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/ParallelRows.h"

namespace {

class ParallelRowsTest : public ::testing::Test
{
  protected:
    void TearDown() override { SetImageThreadCount(0); }
};

// Counts how often each row was handed out.
struct RowCounts
{
    explicit RowCounts(int count) : seen(std::size_t(count)) {}
    void Add(int begin, int end)
    {
        for (int row = begin; row < end; ++row)
            seen[std::size_t(row)].fetch_add(1);
    }
    bool EachOnce() const
    {
        for (const auto& n : seen)
            if (n.load() != 1)
                return false;
        return true;
    }
    std::vector<std::atomic<int>> seen;
};

} // namespace

TEST_F(ParallelRowsTest, EveryRowIsHandledExactlyOnce)
{
    const struct
    {
        int threads, count, minRowsPerThread;
    } cases[] = {{1, 100, 1}, {4, 1, 1}, {4, 3, 1}, {8, 1000, 1}, {8, 1000, 300}, {64, 17, 1}, {3, 10007, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.count << " rows");
        SetImageThreadCount(c.threads);
        RowCounts rows(c.count);
        ParallelRows(c.count, c.minRowsPerThread, [&](int begin, int end) {
            EXPECT_LE(0, begin);
            EXPECT_LT(begin, end);
            EXPECT_LE(end, c.count);
            rows.Add(begin, end);
        });
        EXPECT_TRUE(rows.EachOnce());
    }
}

TEST_F(ParallelRowsTest, AJobStartedFromInsideAJobFinishes)
{
    // Each outer row runs a job of its own on the same pool, two levels deep.
    SetImageThreadCount(8);
    constexpr int kOuter = 24, kInner = 50;
    RowCounts rows(kOuter * kInner * kInner);
    ParallelRows(kOuter, 1, [&](int begin, int end) {
        for (int outer = begin; outer < end; ++outer)
            ParallelRows(kInner, 1, [&](int innerBegin, int innerEnd) {
                for (int inner = innerBegin; inner < innerEnd; ++inner)
                    ParallelRows(kInner, 1, [&](int b, int e) {
                        rows.Add((outer * kInner + inner) * kInner + b, (outer * kInner + inner) * kInner + e);
                    });
            });
    });
    EXPECT_TRUE(rows.EachOnce());
}

TEST_F(ParallelRowsTest, ATaskThatThrowsIsReportedToTheCaller)
{
    SetImageThreadCount(8);
    const struct
    {
        const char* name;
        bool onHelper; // thrown on a helper thread, else on the caller's
    } cases[] = {{"on a helper", true}, {"on the calling thread", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> thrown{false};
        if (c.onHelper && std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "no helper thread on one core";
        EXPECT_THROW(ParallelRows(64, 1,
                                  [&](int, int) {
                                      const bool onCaller = std::this_thread::get_id() == caller;
                                      if (onCaller != c.onHelper) {
                                          thrown = true;
                                          throw std::runtime_error("task failed");
                                      }
                                      // The other side's tasks wait until one
                                      // has thrown, so that the side named
                                      // takes a task at all.
                                      while (!thrown)
                                          std::this_thread::yield();
                                  }),
                     std::runtime_error);
        // The pool goes on serving.
        RowCounts rows(1000);
        ParallelRows(1000, 1, [&](int begin, int end) { rows.Add(begin, end); });
        EXPECT_TRUE(rows.EachOnce());
    }
}
