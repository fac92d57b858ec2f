// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The wallpaper schedule without a window: a host that records what the
// schedule asks of it, timers that a test runs out by hand, the settings in a
// private hive and the time from the settings store's clock.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <memory>

#include <QDateTime>
#include <QList>
#include <QRegularExpression>

#include "app/schedule/WallpaperSchedule.h"
#include "engine/settings/Settings.h"
#include "tests/app/FakeScheduleTimers.h"
#include "tests/mock/FakeClock.h"
#include "tests/support/LocalTime.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TimeZoneGuard.h"

namespace {

// Text for failure messages, in the zone set at that moment. The trailing zone abbreviation tells
// apart the two 02:30 of a night when the clocks go back, which would otherwise read the same.
QString LocalText(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm t"));
}

// The program around the schedule, as far as the schedule sees it.
class RecordingHost : public IWallpaperScheduleHost
{
  public:
    // One recorded call of StartWallpaperUpdate. The defaulted comparison lets a test compare the
    // whole list at once, so a second, unwanted update fails it as well as a wrong one.
    struct Update
    {
        bool userInitiated;
        WallpaperUpdateKind kind;
        bool operator==(const Update&) const = default;
    };

    bool IsWallpaperUpdateRunning() const override { return busy; }
    bool IsWallpaperInterfaceActive() const override { return interfaceActive; }
    // Answers with the flag in any case, but counts the calls made while busy. The tests require
    // that count to stay 0, which holds the schedule to asking IsWallpaperUpdateRunning first.
    bool HasPendingWallpaper() const override
    {
        // The page's pending image may be changed by a running update.
        if (busy)
            ++pendingReadWhileBusy;
        return pending;
    }
    // Only records: busy stays as the test set it and nothing is armed again. A test that wants to
    // go on past an update plays its end with FinishUpdate.
    void StartWallpaperUpdate(bool userInitiated, WallpaperUpdateKind kind) override
    {
        updates.append({userInitiated, kind});
    }
    // Counts the request and stores nothing, so a new last-check time found in the settings
    // afterwards was written by the schedule itself.
    void StartDailyNewWallpapersCheck() override { ++checks; }
    void ShowWallpaperInterfaceActive() override { ++refusals; }

    // The defaults describe an idle program. Tests assign a new RecordingHost to m_host to return
    // to them; the object stays the same one, so the schedule's reference to it remains valid.
    bool busy = false;
    bool interfaceActive = false;
    bool pending = false;
    QList<Update> updates;
    int checks = 0;
    int refusals = 0;
    // Mutable because HasPendingWallpaper, which counts here, is const.
    mutable int pendingReadWhileBusy = 0;
};

// Joins a real CWallpaperSchedule to the recording host, the hand-run timers and a fake clock. A
// test writes settings, arms timers through the schedule, runs one out through m_timers and then
// reads m_host and Armed().
class WallpaperScheduleTest : public ::testing::Test
{
  protected:
    // The fake clock is installed before the schedule is built, so the schedule never sees the
    // real time. The raw pointer to the timers is taken before the move, after which the schedule
    // owns them.
    WallpaperScheduleTest()
    {
        m_previousClock = SetCurrentClock(m_clock);
        auto timers = std::make_unique<FakeScheduleTimers>();
        m_timers = timers.get();
        m_schedule = std::make_unique<CWallpaperSchedule>(m_host, std::move(timers));
    }

    // The reverse of the constructor: the schedule goes while the fake clock is still installed,
    // then the earlier clock is put back for the tests that follow. Once the schedule is gone,
    // m_timers points to nothing usable.
    ~WallpaperScheduleTest() override
    {
        m_schedule.reset();
        SetCurrentClock(m_previousClock);
    }

    // The frame's part when an update has ended: the update time is stored
    // and the schedule runs again from then.
    void FinishUpdate()
    {
        // Stored before the timer is armed, as the daily schedule compares this time with today's
        // hour. Without it the next look would find the same change due again.
        SetWallpaperLastUpdateTime(m_clock->Now());
        m_schedule->StartScheduleTimer();
    }

    // Declared first, so the private settings exist before the other members are built and outlast
    // the schedule.
    TestEnv m_env;
    // Starts at 10:00 local time on an ordinary day and moves only by Set and Advance, so no
    // result depends on when or how fast the tests run.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(LocalTime(2026, 3, 10, 10, 0));
    RecordingHost m_host;
    // Borrowed: the schedule owns the timers, and this pointer is valid as long as m_schedule is.
    FakeScheduleTimers* m_timers = nullptr;
    std::unique_ptr<CWallpaperSchedule> m_schedule;

  private:
    std::shared_ptr<IClock> m_previousClock;
};

using Update = RecordingHost::Update;
constexpr WallpaperUpdateKind kNext = WallpaperUpdateKind::Next;
constexpr WallpaperUpdateKind kPrevious = WallpaperUpdateKind::Previous;
constexpr WallpaperUpdateKind kReapply = WallpaperUpdateKind::Reapply;

// The timers the stored settings arm when the program starts, and which one
// the schedule arms afterwards.
TEST_F(WallpaperScheduleTest, TheStoredScheduleArmsItsTimer)
{
    // The stored settings of one start of the program and, in `armed`, the timers expected from
    // them in the form FakeScheduleTimers::Armed gives. An empty text means that no timer runs.
    struct Case
    {
        const char* name;
        bool stored; // false: nothing stored, the defaults hold
        int schedule;
        int seconds;
        int checkFlag;
        const char* armed;
    };
    // Seconds become milliseconds within limits. 24 days are 2073600000 ms and fit; 30 days would
    // be 2592000000 ms, above 2147483647, and are cut to 2147483 whole seconds, hence 2147483000.
    // Zero and negative numbers are raised to one second. The daily schedule looks every 60000 ms,
    // and an unknown schedule number arms nothing, like never.
    const Case cases[] = {
        {"a new installation", false, 0, 0, 0, "interval 60000 check 60000"},
        {"every second", true, WallpaperScheduleInterval, 1, 0, "interval 1000"},
        {"every minute", true, WallpaperScheduleInterval, 60, 0, "interval 60000"},
        {"every hour", true, WallpaperScheduleInterval, 3600, 0, "interval 3600000"},
        {"every day", true, WallpaperScheduleInterval, 86400, 0, "interval 86400000"},
        {"every 24 days", true, WallpaperScheduleInterval, 24 * 86400, 0, "interval 2073600000"},
        // A timer counts at most 2^31-1 ms: a longer interval waits that long
        // rather than overflowing into a change at once.
        {"every 30 days", true, WallpaperScheduleInterval, 30 * 86400, 0, "interval 2147483000"},
        {"the largest stored number", true, WallpaperScheduleInterval, INT_MAX, 0, "interval 2147483000"},
        {"no interval", true, WallpaperScheduleInterval, 0, 0, "interval 1000"},
        {"a negative interval", true, WallpaperScheduleInterval, -5, 0, "interval 1000"},
        {"the most negative number", true, WallpaperScheduleInterval, INT_MIN, 0, "interval 1000"},
        {"daily: looks every minute", true, WallpaperScheduleDaily, 60, 0, "daily 60000"},
        {"never", true, WallpaperScheduleNever, 60, 0, ""},
        {"a schedule this program does not know", true, 7, 60, 0, ""},
        {"a negative schedule", true, -1, 60, 0, ""},
        {"with the daily check for new wallpapers", true, WallpaperScheduleNever, 60, 1, "check 60000"},
        {"the check only when exactly 1", true, WallpaperScheduleNever, 60, 2, ""},
        {"both", true, WallpaperScheduleDaily, 60, 1, "daily 60000 check 60000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each case, so that the first one finds nothing stored and no later
        // one sees the values of the case before it.
        TestEnv env;
        // The local schedule takes ownership in the next line; the raw pointer is good until the
        // end of this round. The fixture's own schedule takes no part here, though both share
        // m_host.
        auto* timers = new FakeScheduleTimers;
        CWallpaperSchedule schedule(m_host, std::unique_ptr<IScheduleTimers>(timers));
        if (c.stored) {
            WriteProfileInt(Setting::Wallpapers::Schedule, c.schedule);
            WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, c.seconds);
            WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, c.checkFlag);
        }
        schedule.ArmStartupTimers();
        EXPECT_EQ(timers->Armed(), c.armed);

        // The same timer again when an update has ended.
        schedule.StopAllTimers();
        // Needs the timers stopped first, because an interval that is already armed would be kept
        // and the check would still be running.
        schedule.StartScheduleTimer();
        // StartScheduleTimer arms the schedule's timer alone, so the expected text is the startup
        // one without the check: "daily 60000 check 60000" becomes "daily 60000", and "check
        // 60000" becomes empty.
        EXPECT_EQ(timers->Armed(), QString(c.armed).remove(QRegularExpression(" ?check 60000")));
    }
    // Arming alone must not start an update; only a timer that runs out may.
    EXPECT_TRUE(m_host.updates.isEmpty());
}

// Covers which calls leave an armed timer alone, which replace it and which stop it. No timer runs
// out here, so the host must have no update at the end.
TEST_F(WallpaperScheduleTest, AChangeOnItsWayIsNotPutOff)
{
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleInterval);
    // 600 seconds would show as "interval 600000", which no expectation below contains. A timer
    // armed where it should not be, or armed anew, is therefore visible.
    WriteProfileInt(Setting::Wallpapers::UpdateSecondInterval, 600);

    // The user's Next is due in a tenth of a second: the schedule does not
    // arm its interval beside it.
    m_schedule->OnNextWallpaper();
    m_schedule->StartScheduleTimer();
    EXPECT_EQ(m_timers->Armed(), "now 100");

    // An armed interval keeps its time.
    m_schedule->KillScheduleTimers();
    // Set directly in the fake with a time the settings would not give: if StartScheduleTimer
    // armed it again, it would read 600000 instead of 5000.
    m_timers->Start(IDT_UPDATE_INTERVAL, 5000);
    m_schedule->StartScheduleTimer();
    EXPECT_EQ(m_timers->Armed(), "interval 5000");

    // The first change after the start-up wizard comes at once, unless the
    // user chose no schedule.
    m_schedule->KillScheduleTimers();
    m_schedule->ArmFirstChange();
    // Zero milliseconds: the change goes through the ordinary interval timer, so it counts as the
    // schedule's update and not as the user's.
    EXPECT_EQ(m_timers->Armed(), "interval 0");
    m_schedule->KillScheduleTimers();
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleNever);
    m_schedule->ArmFirstChange();
    EXPECT_EQ(m_timers->Armed(), "");

    // At exit every timer stops, the check's too.
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleDaily);
    WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, 1);
    m_schedule->ArmStartupTimers();
    ASSERT_EQ(m_timers->Armed(), "daily 60000 check 60000");
    // Unlike KillScheduleTimers, which leaves the check for new wallpapers armed, this stops that
    // timer too.
    m_schedule->StopAllTimers();
    EXPECT_EQ(m_timers->Armed(), "");
    EXPECT_TRUE(m_host.updates.isEmpty());
}

// The interval timer and the one of a change at once ran out: whether an
// update starts, as whose, and what is armed when none may start.
TEST_F(WallpaperScheduleTest, AnUpdateStartsWhenNothingHoldsItBack)
{
    // `timer` is the one that runs out, and `nowArmedToo` leaves the user's change waiting beside
    // it. `schedule` is the stored number: in these cases 1 arms the interval, 2 the daily look
    // and 0 nothing. `expectUserInitiated` matters only where an update is expected.
    struct Case
    {
        const char* name;
        int timer;
        bool nowArmedToo;
        bool busy;
        bool interfaceActive;
        bool pending;
        int schedule;
        bool expectUpdate;
        bool expectUserInitiated;
        const char* armedAfter;
    };
    // A running update holds back everything, even an image the page chose. Edited lists hold an
    // update back unless such an image is pending. Whatever is held back arms the stored schedule
    // again: schedule 2 gives "daily 60000", schedule 0 nothing. An update counts as the user's if
    // the "now" timer ran out or was still waiting; that timer is then gone too, so the user's
    // change does not come twice.
    const Case cases[] = {
        {"the interval ran out", IDT_UPDATE_INTERVAL, false, false, false, false, 1, true, false, ""},
        {"the user's change came due", IDT_UPDATE_NOW, false, false, false, false, 1, true, true, ""},
        {"the interval ran out while the user's change waited", IDT_UPDATE_INTERVAL, true, false, false, false, 1, true,
         true, ""},
        {"an update runs: the schedule waits its interval again", IDT_UPDATE_INTERVAL, false, true, false, false, 1,
         false, false, "interval 60000"},
        {"an update runs when the user's change came due", IDT_UPDATE_NOW, false, true, false, true, 1, false, false,
         "interval 60000"},
        {"an update runs while the page chose an image", IDT_UPDATE_NOW, false, true, true, true, 1, false, false,
         "interval 60000"},
        {"the lists are edited", IDT_UPDATE_INTERVAL, false, false, true, false, 1, false, false, "interval 60000"},
        {"the lists are edited on a daily schedule", IDT_UPDATE_NOW, false, false, true, false, 2, false, false,
         "daily 60000"},
        {"the lists are edited without schedule", IDT_UPDATE_NOW, false, false, true, false, 0, false, false, ""},
        {"the page chose the image to show", IDT_UPDATE_NOW, false, false, true, true, 1, true, true, ""},
        {"the page chose it, the interval ran out", IDT_UPDATE_INTERVAL, false, false, true, true, 1, true, false, ""},
        {"no schedule: a change the user asked for", IDT_UPDATE_NOW, false, false, false, false, 0, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the schedule number is stored. The interval keeps its default of 60 seconds, which
        // is where the "interval 60000" in the table comes from.
        WriteProfileInt(Setting::Wallpapers::Schedule, c.schedule);
        m_host = RecordingHost();
        m_host.busy = c.busy;
        m_host.interfaceActive = c.interfaceActive;
        m_host.pending = c.pending;
        // Clears what the case before left armed, so that `armedAfter` shows this case alone.
        m_schedule->KillScheduleTimers();
        // The 100 ms have no effect: RunOut only asks whether the timer is armed.
        m_timers->Start(c.timer, 100);
        if (c.nowArmedToo)
            m_timers->Start(IDT_UPDATE_NOW, 100);

        // The fake disarms the timer before it calls the handler, so whatever is armed afterwards
        // was either waiting beside it or armed by the schedule in response.
        ASSERT_TRUE(m_timers->RunOut(c.timer));
        if (c.expectUpdate)
            EXPECT_EQ(m_host.updates, (QList<Update>{{c.expectUserInitiated, kNext}}));
        else
            EXPECT_TRUE(m_host.updates.isEmpty());
        EXPECT_EQ(m_timers->Armed(), c.armedAfter);
        // With an update running, the schedule must decide without asking for the pending image.
        EXPECT_EQ(m_host.pendingReadWhileBusy, 0);
    }
}

// The user's Next and Previous commands.
TEST_F(WallpaperScheduleTest, NextAndPreviousComeAtOnceUnlessSomethingHoldsThemBack)
{
    // `expectRefusals` counts the calls of ShowWallpaperInterfaceActive, the message that the
    // lists are being edited. A command can also be dropped without it, so `expectChange` false
    // does not imply a refusal.
    struct Case
    {
        const char* name;
        bool previous;
        bool busy;
        bool interfaceActive;
        bool pending;
        bool expectChange;
        int expectRefusals;
    };
    // A running update is looked at first and drops the command silently, even when the lists are
    // edited as well. Otherwise edited lists refuse it with one message, except Next with a
    // pending image, which goes ahead to show that image. Previous is refused even then.
    const Case cases[] = {
        {"next", false, false, false, false, true, 0},
        {"previous", true, false, false, false, true, 0},
        {"next while an update runs: nothing, no message", false, true, false, false, false, 0},
        {"next while an update runs and the page chose an image", false, true, true, true, false, 0},
        {"previous while an update runs", true, true, false, false, false, 0},
        {"next while the lists are edited", false, false, true, false, false, 1},
        {"next to the image the page chose", false, false, true, true, true, 0},
        {"previous while the lists are edited, with a chosen image", true, false, true, true, false, 1},
        {"previous while the lists are edited", true, false, true, false, false, 1},
    };
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleInterval);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host = RecordingHost();
        m_host.busy = c.busy;
        m_host.interfaceActive = c.interfaceActive;
        m_host.pending = c.pending;
        m_schedule->KillScheduleTimers();
        // The schedule's interval is armed before the command, so that a dropped command can be
        // seen to leave it running and an accepted one to replace it.
        m_schedule->StartScheduleTimer();

        if (c.previous)
            m_schedule->OnPreviousWallpaper();
        else
            m_schedule->OnNextWallpaper();

        EXPECT_EQ(m_host.refusals, c.expectRefusals);
        EXPECT_EQ(m_host.pendingReadWhileBusy, 0);
        if (!c.expectChange) {
            // The schedule goes on as it was.
            EXPECT_EQ(m_timers->Armed(), "interval 60000");
            // A Previous that was dropped must not turn the direction, or the schedule's next
            // change would go backwards.
            EXPECT_TRUE(m_schedule->IsNextDirection());
            continue;
        }
        // The interval has gone: only the user's change is waiting, a tenth of a second away.
        EXPECT_EQ(m_timers->Armed(), "now 100");
        ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_NOW));
        EXPECT_EQ(m_host.updates, (QList<Update>{{true, c.previous ? kPrevious : kNext}}));
        // Previous holds for that one update; the schedule goes forward.
        EXPECT_TRUE(m_schedule->IsNextDirection());
        // Asks for the kind of the update that would come next. The one just started has used up
        // the Previous, so this is Next again.
        EXPECT_EQ(m_schedule->TakeUpdateKind(), kNext);
    }
}

// Follows the request to compose again across several updates: it outranks the direction, outlives
// an update that may not start, and is used up by the first one that does.
TEST_F(WallpaperScheduleTest, AMonitorChangeComposesTheCurrentImageAgainOnce)
{
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleInterval);

    // Previous, and before its update starts the monitors change: the update
    // that runs composes the current image for them, and the one after that
    // goes forward.
    m_schedule->OnPreviousWallpaper();
    m_schedule->ReapplyAfterMonitorChange();
    // The monitor change has replaced the "now" timer of Previous with a short interval, which is
    // why the update below is recorded as not started by the user.
    EXPECT_EQ(m_timers->Armed(), "interval 100");
    ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_INTERVAL));
    EXPECT_EQ(m_host.updates, (QList<Update>{{false, kReapply}}));
    // The single update has used up both the request and the Previous given before it, so neither
    // reaches the next change.
    EXPECT_FALSE(m_schedule->IsReapplyRequested());
    EXPECT_TRUE(m_schedule->IsNextDirection());
    // Arms the interval again; without it there would be no timer for the next RunOut.
    FinishUpdate();
    ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_INTERVAL));
    EXPECT_EQ(m_host.updates.last(), (Update{false, kNext}));

    // While the lists are edited the re-composition waits for the next
    // update that may start, whoever starts it.
    m_host = RecordingHost();
    m_host.interfaceActive = true;
    m_schedule->ReapplyAfterMonitorChange();
    ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_INTERVAL));
    EXPECT_TRUE(m_host.updates.isEmpty());
    // The timer ran out while the lists were edited: no update started, the request is kept and
    // the normal interval of 60 seconds is armed in place of the short one.
    EXPECT_TRUE(m_schedule->IsReapplyRequested());
    EXPECT_EQ(m_timers->Armed(), "interval 60000");
    m_host.interfaceActive = false;
    m_schedule->OnNextWallpaper();
    ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_NOW));
    // The user's Next carries out the waiting request: the update is the user's, but its kind is
    // Reapply instead of Next.
    EXPECT_EQ(m_host.updates, (QList<Update>{{true, kReapply}}));
}

// The daily schedule looks every minute whether today's change is due.
TEST_F(WallpaperScheduleTest, TheDailyChangeComesOnceAfterItsTime)
{
    // `storedMinute` counts from midnight: 360 is 06:00 and 1439 is 23:59, the last valid one.
    // `hour` and `minute` are the time of the look.
    struct Case
    {
        const char* name;
        int storedMinute;
        int hour, minute;
        qint64 lastUpdate; // seconds after today's midnight
        bool interfaceActive;
        bool busy;
        bool expectUpdate;
    };
    const qint64 hour = 3600;
    // A change is due when the time has been reached and the last update lies before today's time.
    // With 360 stored and a look at 09:00, an update at 05:00 leaves it due, while one at 06:00 or
    // 07:00 does not. The usual -2 hours is 22:00 yesterday. Minutes outside 0 to 1439 are never
    // due.
    const Case cases[] = {
        {"at 09:00, last change yesterday", 360, 9, 0, -2 * hour, false, false, true},
        {"exactly at 06:00", 360, 6, 0, -2 * hour, false, false, true},
        {"a minute before", 360, 5, 59, -2 * hour, false, false, false},
        {"a change at 07:00 counts for the day", 360, 9, 0, 7 * hour, false, false, false},
        {"a change at 06:00 counts for the day", 360, 9, 0, 6 * hour, false, false, false},
        {"a change before 06:00 does not", 360, 9, 0, 5 * hour, false, false, true},
        {"midnight", 0, 0, 0, -2 * hour, false, false, true},
        {"the last minute of the day", 1439, 23, 59, -2 * hour, false, false, true},
        {"a stored minute before midnight is no time", -1, 9, 0, -2 * hour, false, false, false},
        {"24:00 is no time", 1440, 9, 0, -2 * hour, false, false, false},
        {"nor a huge number", INT_MAX, 9, 0, -2 * hour, false, false, false},
        {"the lists are edited", 360, 9, 0, -2 * hour, true, false, false},
        {"an update runs", 360, 9, 0, -2 * hour, false, true, false},
    };
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleDaily);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host = RecordingHost();
        m_host.interfaceActive = c.interfaceActive;
        m_host.busy = c.busy;
        WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, c.storedMinute);
        // Half a minute past, since the timer does not look on the full minute: 05:59:30 must
        // still be too early, and 06:00:30 and 23:59:30 must be in time.
        m_clock->Set(LocalTime(2026, 3, 10, c.hour, c.minute) + 30);
        SetWallpaperLastUpdateTime(LocalTime(2026, 3, 10, 0, 0) + c.lastUpdate);
        m_schedule->KillScheduleTimers();
        m_schedule->StartScheduleTimer();

        ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_DAILY));
        if (c.expectUpdate) {
            EXPECT_EQ(m_host.updates, (QList<Update>{{false, kNext}}));
            // Armed again when the update has ended.
            EXPECT_EQ(m_timers->Armed(), "");
        } else {
            EXPECT_TRUE(m_host.updates.isEmpty());
            // Whether the change is not yet due or held back, the next look comes in a minute, so
            // a change held back now can still come later the same day.
            EXPECT_EQ(m_timers->Armed(), "daily 60000");
        }
    }

    // The user turned the schedule off: nothing is armed again.
    m_host = RecordingHost();
    WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, 360);
    m_clock->Set(LocalTime(2026, 3, 10, 5, 0));
    m_schedule->KillScheduleTimers();
    m_schedule->StartScheduleTimer();
    // Written after the timer was armed, so it takes effect only because the schedule reads the
    // setting again when the timer runs out. At 05:00 the change for 06:00 is not due, which
    // leaves arming as the only question.
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleNever);
    ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_DAILY));
    EXPECT_EQ(m_timers->Armed(), "");
}

// Minute by minute through a night, as the daily timer looks: one change a
// day, at its time, across midnight and the nights the clocks change.
TEST_F(WallpaperScheduleTest, ThroughTheNightTheDailyChangeComesExactlyOnce)
{
    // `hours` is time that really passes, not the difference on the clock: 8 hours from midnight
    // end at 09:00 on the spring day and at 07:00 on the autumn day.
    struct Case
    {
        const char* name;
        int storedMinute;
        QDate from;
        int fromHour;
        int hours;
        QDateTime expectedAt;
    };
    const QDate spring(2026, 3, 29);  // 02:00 -> 03:00 in Paris
    const QDate autumn(2026, 10, 25); // 03:00 -> 02:00 in Paris
    // Must come before the table, whose times are local ones, and stays in force for the whole
    // test.
    const TimeZoneGuard paris("Europe/Paris");
    // 150 is 02:30. On the spring day that time is skipped and the change comes at 03:00. On the
    // autumn day it occurs at 00:30 and again at 01:30 UTC; the expected one is given in UTC
    // because the local time would fit both. 1410 is 23:30, and that walk runs on to 02:00 to show
    // that midnight brings no second change.
    const Case cases[] = {
        {"06:00 across midnight", 360, QDate(2026, 3, 10), 20, 12, QDateTime(QDate(2026, 3, 11), QTime(6, 0))},
        {"23:30 before midnight, none after it", 1410, QDate(2026, 3, 10), 22, 4,
         QDateTime(QDate(2026, 3, 10), QTime(23, 30))},
        {"06:00 when the clocks go forward", 360, spring, 0, 8, QDateTime(spring, QTime(6, 0))},
        // The first minute that exists after it, not an hour late.
        {"02:30, a time the day of the clocks going forward has not", 150, spring, 0, 8,
         QDateTime(spring, QTime(3, 0))},
        {"02:59, the last minute of the hour that day has not", 179, spring, 0, 8, QDateTime(spring, QTime(3, 0))},
        {"01:59, the minute before the clocks go forward", 119, spring, 0, 8, QDateTime(spring, QTime(1, 59))},
        {"03:00, the first minute after the clocks went forward", 180, spring, 0, 8, QDateTime(spring, QTime(3, 0))},
        {"06:00 when the clocks go back", 360, autumn, 0, 8, QDateTime(autumn, QTime(6, 0))},
        // The first of the two, summer time (00:30 UTC), and only once.
        {"02:30, a time the day of the clocks going back has twice", 150, autumn, 0, 8,
         QDateTime(autumn, QTime(0, 30), Qt::UTC)},
        {"03:00, just after the repeated hour", 180, autumn, 0, 8, QDateTime(autumn, QTime(3, 0))},
    };
    WriteProfileInt(Setting::Wallpapers::Schedule, WallpaperScheduleDaily);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host = RecordingHost();
        WriteProfileInt(Setting::Wallpapers::UpdateEveryDayAt, c.storedMinute);
        // The walk's first moment, also stored as the last update. At 20:00 it lies after that
        // day's 06:00, so the first case has nothing due until the next morning.
        const qint64 start = QDateTime(c.from, QTime(c.fromHour, 0)).toSecsSinceEpoch();
        m_clock->Set(start);
        // The wallpaper changed as the walk begins.
        SetWallpaperLastUpdateTime(start);
        m_schedule->KillScheduleTimers();
        m_schedule->StartScheduleTimer();
        QList<qint64> changes;
        // Looks once a minute at half past it, so 12 hours give 720 looks. The clock moves in
        // elapsed seconds, which takes it through the skipped and the repeated hour as real time
        // would.
        for (m_clock->Set(start + 30); m_clock->Now() < start + qint64{c.hours} * 3600; m_clock->Advance(60)) {
            const qsizetype before = m_host.updates.size();
            // Also proves that the timer is armed at every look, be it by the schedule after a
            // look without a change or by FinishUpdate after one.
            ASSERT_TRUE(m_timers->RunOut(IDT_UPDATE_DAILY)) << LocalText(m_clock->Now()).toStdString();
            if (m_host.updates.size() > before) {
                // Cut down to the full minute, as a change seen at 06:00:30 belongs to 06:00:00,
                // the form the expected time has.
                changes << m_clock->Now() / 60 * 60;
                // Stores the time of the change and arms the daily timer again; the walk would
                // stop at the next look without it.
                FinishUpdate();
            }
        }
        QStringList shown;
        for (qint64 time : changes)
            shown << LocalText(time);
        // Ends the test on any other count, so that the first entry can be read below.
        ASSERT_EQ(changes.size(), 1) << shown.join(", ").toStdString();
        EXPECT_EQ(changes[0], c.expectedAt.toSecsSinceEpoch())
            << shown.join(", ").toStdString() << " instead of "
            << LocalText(c.expectedAt.toSecsSinceEpoch()).toStdString();
    }
}

// The daily check for new wallpapers, looked for every minute.
TEST_F(WallpaperScheduleTest, TheNewWallpapersCheckAsksOnceADayOnlyARealServer)
{
    // `checkMinute` counts from midnight like the daily change's minute. `lastCheck` is stored
    // before the look and must still be there afterwards if no check was expected.
    struct Case
    {
        const char* name;
        const char* server; // nullptr: the shipped placeholder
        int checkMinute;
        QDateTime lastCheck;
        QDateTime now;
        bool expectCheck;
    };
    const QDate today(2026, 3, 10);
    const QDateTime yesterday(today.addDays(-1), QTime(6, 0));
    // Any check on the same day counts, even one before the set time: the one at 01:00 rules out
    // the one due at 06:00, unlike the daily wallpaper change, which an earlier change does not
    // rule out. A name ending in .invalid is reserved and belongs to no real server; the port
    // after it makes no difference. The minutes 1440 and -30 are never due, even at 23:59.
    const Case cases[] = {
        {"after its time, last check yesterday", "download.kestrune.net", 360, yesterday, QDateTime(today, QTime(6, 1)),
         true},
        {"at its time", "download.kestrune.net", 360, yesterday, QDateTime(today, QTime(6, 0)), true},
        {"before its time", "download.kestrune.net", 360, yesterday, QDateTime(today, QTime(5, 59)), false},
        {"already checked today", "download.kestrune.net", 360, QDateTime(today, QTime(6, 1)),
         QDateTime(today, QTime(18, 0)), false},
        {"checked today before its time (by the user)", "download.kestrune.net", 360, QDateTime(today, QTime(1, 0)),
         QDateTime(today, QTime(18, 0)), false},
        {"last check a year ago", "download.kestrune.net", 360, QDateTime(today.addYears(-1), QTime(18, 0)),
         QDateTime(today, QTime(18, 0)), true},
        {"the shipped placeholder server", nullptr, 360, yesterday, QDateTime(today, QTime(7, 0)), false},
        {"another reserved name", "dl.kestrune.invalid:80", 360, yesterday, QDateTime(today, QTime(7, 0)), false},
        {"no server", "", 360, yesterday, QDateTime(today, QTime(7, 0)), false},
        {"a stored time that is no time of day", "download.kestrune.net", 1440, yesterday,
         QDateTime(today, QTime(23, 59)), false},
        {"a negative stored time", "download.kestrune.net", -30, yesterday, QDateTime(today, QTime(23, 59)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings, so that the case without a server of its own finds the default and not
        // the server set by the cases before it.
        TestEnv env;
        m_host = RecordingHost();
        if (c.server)
            SetDownloadServer(QString::fromLatin1(c.server));
        WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, 1);
        WriteProfileInt(Setting::NewWallpapersDialog::DailyCheckTime, c.checkMinute);
        m_clock->Set(c.now.toSecsSinceEpoch());
        SetNewWallpapersLastCheckTime(c.lastCheck.toSecsSinceEpoch());
        m_schedule->StopAllTimers();
        // Arms the check and, as nothing else is stored, the default interval as well. The next
        // line removes the interval and leaves the check alone, so that Armed() below shows only
        // that.
        m_schedule->ArmStartupTimers();
        m_schedule->KillScheduleTimers();

        ASSERT_TRUE(m_timers->RunOut(IDT_CHECK_NEW_WALLPAPERS));
        EXPECT_EQ(m_host.checks, c.expectCheck ? 1 : 0);
        // A check that asked nobody is not counted as done.
        EXPECT_EQ(GetNewWallpapersLastCheckTime(), c.expectCheck ? m_clock->Now() : c.lastCheck.toSecsSinceEpoch());
        // The look goes on every minute whether or not a check was made, so a program left running
        // also finds the next day's check.
        EXPECT_EQ(m_timers->Armed(), "check 60000");
        EXPECT_TRUE(m_host.updates.isEmpty());

        // A minute later it is not asked again.
        if (c.expectCheck) {
            // The time is still past the set minute, so only the last-check time stored a minute
            // ago keeps the check from being asked again.
            m_clock->Advance(60);
            ASSERT_TRUE(m_timers->RunOut(IDT_CHECK_NEW_WALLPAPERS));
            EXPECT_EQ(m_host.checks, 1);
        }
    }
}

} // namespace
