// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "EngineResourceIds.h"
#include "engine/overlays/CalendarImage.h"
#include "platform/image/Image.h"
#include "platform/resources/Resources.h"
#include "tests/support/CanvasPixels.h"
#include "tests/support/TimeZoneGuard.h"

namespace {

// Checks the calendar overlay in three stages: where its rectangle lands, which days and names
// fill its 42 cells, and which pixels it paints. Most tests fix the time zone, turn a local date
// into a time with one shared helper, and compare the computed month or painted canvas with worked
// values. The zone guard has to come before that conversion, because mktime uses the time zone in
// force when it runs. The drawing tests reuse the rectangle calculation to place the panel, then
// look for text as pixels brighter than the panel.
std::time_t LocalTime(int year, int month, int day, int hour, int minute = 0)
{
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so February 2015 is stored as 115 and 1.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative value lets mktime decide whether summer time applies. With 0, 23:30 on 31 August
    // in Paris would be taken as winter time and become 00:30 on 1 September, which is another
    // month.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Bounding box and brightest red value of the pixels in a rectangle whose red
// value exceeds a level (text over the dark panel).
struct Ink
{
    // The limits start inverted, so the first matching pixel sets all four through min and max. A
    // right edge still at -1 means that no pixel matched.
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    int right = -1, bottom = -1; // inclusive
    int brightest = 0;
    bool Found() const { return right >= 0; }
};

// The right and bottom of both rectangles are exclusive. The search also stays one pixel inside
// insideFrame, because the frame line is brighter than the usual level and would otherwise count
// as text in the outer cells.
Ink FindInk(const CxImage& image, const EdgeRect& r, int level, const EdgeRect& insideFrame)
{
    Ink ink;
    for (int y = std::max(r.top, insideFrame.top + 1); y < std::min(r.bottom, insideFrame.bottom - 1); ++y)
        for (int x = std::max(r.left, insideFrame.left + 1); x < std::min(r.right, insideFrame.right - 1); ++x) {
            const int v = At(image, x, y).r;
            if (v <= level)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.brightest = std::max(ink.brightest, v);
        }
    return ink;
}

} // namespace

// ---------------------------------------------------------------------------
// Rectangle

TEST(CalendarRect, SizeAndPlaceWithinTheArea)
{
    struct Case
    {
        EdgeRect area;
        // The positions are shares of the free space left in the area, and the size is a share of
        // the area's height.
        float posX, posY, size;
        EdgeRect expected;
    };
    // The width is four fifths of the height and fractions are cut off. In the third case 0.75 of
    // 1080 gives 810 high and 648 wide; the free space is 1272 by 270, and 0.75 of it gives left
    // 954 and top 202 (from 202.5). For the second monitor the same steps start from its own
    // corner: 1920 + 423 = 2343.
    const Case cases[] = {
        // 1080 high at 25 %: 270 x 216, in the bottom-right corner at 100 %.
        {{0, 0, 1920, 1080}, 1.0f, 1.0f, 0.25f, {1704, 810, 1920, 1080}},
        {{0, 0, 1920, 1080}, 0.0f, 0.0f, 0.25f, {0, 0, 216, 270}},
        {{0, 0, 1920, 1080}, 0.75f, 0.75f, 0.75f, {954, 202, 1602, 1012}},
        // A monitor to the right of and lower than the primary one.
        {{1920, 312, 2944, 1080}, 0.75f, 0.75f, 0.75f, {2343, 456, 2803, 1032}},
        {{0, 0, 1000, 500}, 0.5f, 0.5f, 1.0f, {300, 0, 700, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "area " << c.area.left << "," << c.area.top << " size " << c.size);
        const EdgeRect r = ComputeCalendarRect(c.area, c.posX, c.posY, c.size);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// ---------------------------------------------------------------------------
// Month data

TEST(CalendarMonth, MonthStartingOnSundayFillsFourRowsAndShowsMarchAfter)
{
    TimeZoneGuard zone("Europe/Paris");
    const CalendarMonth m = ComputeCalendarMonth(LocalTime(2015, 2, 14, 12));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.month, 2);
    EXPECT_EQ(m.year, 2015);
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(m.cells[std::size_t(i)].day, i + 1);
        EXPECT_TRUE(m.cells[std::size_t(i)].inMonth);
    }
    // Cell 28 is 1 March and cell 41 is 14 March, so the day is the index minus 27.
    for (int i = 28; i < 42; ++i) {
        EXPECT_EQ(m.cells[std::size_t(i)].day, i - 27) << "cell " << i;
        EXPECT_FALSE(m.cells[std::size_t(i)].inMonth) << "cell " << i;
    }
}

// Cells run from Sunday, so 1 August 2015, a Saturday, falls in cell 6 and 26 to 31 July come
// before it.
TEST(CalendarMonth, MonthStartingOnSaturdayShowsSixDaysBefore)
{
    TimeZoneGuard zone("Europe/Paris");
    const CalendarMonth m = ComputeCalendarMonth(LocalTime(2015, 8, 31, 23, 30));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.month, 8);
    const int expected[7] = {26, 27, 28, 29, 30, 31, 1};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(m.cells[std::size_t(k)].day, expected[k]);
        EXPECT_EQ(m.cells[std::size_t(k)].inMonth, k == 6);
    }
    // 31 August is in cell 36, so September starts in cell 37 and the last cell is its fifth day.
    EXPECT_EQ(m.cells[41].day, 5); // 5 September
    EXPECT_FALSE(m.cells[41].inMonth);
}

// Whole days of 86400 seconds from 01:00 keep every cell on its own date,
// across the spring and autumn changes of daylight saving time.
TEST(CalendarMonth, DaysStayConsecutiveAcrossDaylightSavingChanges)
{
    TimeZoneGuard zone("Europe/Paris");
    struct Case
    {
        std::time_t when;
        int firstDay;     // of the first cell
        int firstInMonth; // index of the 1st of the month
    };
    // The first cell shows the Sunday on or before the 1st. October 2015 starts on a Thursday, so
    // four September days from the 27th precede it; March 2024 follows a leap February, so five
    // days from the 25th do.
    const Case cases[] = {
        {LocalTime(2015, 3, 29, 3, 30), 1, 0},   // the day the clocks go forward
        {LocalTime(2015, 10, 25, 2, 30), 27, 4}, // the day they go back
        {LocalTime(2024, 3, 1, 0, 0), 25, 5},
        {LocalTime(2024, 10, 31, 23, 59), 29, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time " << c.when);
        const CalendarMonth m = ComputeCalendarMonth(c.when);
        ASSERT_TRUE(m.valid);
        EXPECT_EQ(m.cells[0].day, c.firstDay);
        EXPECT_EQ(m.cells[std::size_t(c.firstInMonth)].day, 1);
        EXPECT_TRUE(m.cells[std::size_t(c.firstInMonth)].inMonth);
        // The expected day counts up from the 1st and restarts when a cell reads 1, which also
        // marks the end of the month. For October 2015 that is cell 35, after the 31st in cell 34.
        // At most 14 cells remain after the shortest month, so a second restart cannot occur.
        int day = 1;
        bool inMonth = true;
        for (int i = c.firstInMonth + 1; i < 42; ++i) {
            const CalendarCell& cell = m.cells[std::size_t(i)];
            if (cell.day == 1)
                inMonth = false, day = 1;
            else
                ++day;
            EXPECT_EQ(cell.day, day) << "cell " << i;
            EXPECT_EQ(cell.inMonth, inMonth) << "cell " << i;
        }
    }
}

TEST(CalendarMonth, TitleNamesTheMonthFromTheStringTable)
{
    TimeZoneGuard zone("Europe/Paris");
    const CalendarMonth m = ComputeCalendarMonth(LocalTime(2015, 3, 10, 9));
    // Both sides read the string table, so this comparison holds whether or not the engine's texts
    // are loaded.
    EXPECT_EQ(m.title, LoadResString(IDS_MARCH) + QStringLiteral(" 2015"));
    EXPECT_EQ(m.weekdays[0], LoadResString(IDS_SUNDAY));
    EXPECT_EQ(m.weekdays[6], LoadResString(IDS_SATURDAY));

    if (!InitResources(QStringLiteral("EngineTexts")))
        GTEST_SKIP() << "the engine's texts are not linked into this test program";
    // The month is computed again because the title in m was built before the texts were
    // initialised.
    EXPECT_EQ(ComputeCalendarMonth(LocalTime(2015, 3, 10, 9)).title, QStringLiteral("March 2015"));
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ENGINE_TEXTS_FRENCH_RCC)));
    const CalendarMonth french = ComputeCalendarMonth(LocalTime(2015, 2, 10, 9));
    // English returns as soon as the French month is computed, so a failed expectation below
    // cannot leave French active for later tests. The month keeps the strings it was built with.
    UseEnglishResources();
    EXPECT_EQ(french.title, QString::fromUtf8("Février 2015"));
    EXPECT_EQ(french.weekdays[1], QStringLiteral("Lun"));
}

// The largest 64-bit time lies billions of years ahead, beyond the int that holds the year in
// struct tm, so no local date can be formed.
TEST(CalendarMonth, TimeWithoutLocalDateGivesYearZeroAndNoDays)
{
    const CalendarMonth m = ComputeCalendarMonth(std::numeric_limits<std::time_t>::max());
    EXPECT_FALSE(m.valid);
    EXPECT_EQ(m.title, QStringLiteral(" 0"));
    for (const CalendarCell& cell : m.cells)
        EXPECT_EQ(cell.day, 0);
}

TEST(CalendarMonth, StringIdsOfNames)
{
    EXPECT_EQ(CalendarMonthStringId(1), IDS_JANUARY);
    EXPECT_EQ(CalendarMonthStringId(4), IDS_APRIL);
    EXPECT_EQ(CalendarMonthStringId(12), IDS_DECEMBER);
    // Months count from 1 and weekdays from 0, so 13 and 7 are the first values past each range;
    // both give the id 0.
    EXPECT_EQ(CalendarMonthStringId(13), 0);
    EXPECT_EQ(CalendarWeekdayStringId(0), IDS_SUNDAY);
    EXPECT_EQ(CalendarWeekdayStringId(3), IDS_WEDNESDAY);
    EXPECT_EQ(CalendarWeekdayStringId(7), 0);
}

// ---------------------------------------------------------------------------
// Drawing

TEST(CalendarDrawing, PanelFrameAndTextsLieInTheirPlaces)
{
    TimeZoneGuard zone("Europe/Paris");
    // The names come from the engine's texts when they are linked in; the
    // numbers and the places are checked either way.
    const bool names = InitResources(QStringLiteral("EngineTexts"));
    const Rgb background{32, 64, 192};
    CxImage canvas = SolidCanvas(1920, 1080, background);
    const EdgeRect r = ComputeCalendarRect(EdgeRect{0, 0, 1920, 1080}, 1.0f, 1.0f, 0.25f);
    DrawCalendar(canvas, r.left, r.top, r.right, r.bottom, LocalTime(2015, 2, 14, 12));

    // Outside the rectangle nothing changes.
    for (const auto& p : {std::pair{r.left - 1, r.top}, std::pair{r.left, r.top - 1}, std::pair{0, 0}}) {
        const Rgb c = At(canvas, p.first, p.second);
        EXPECT_EQ(c.r, background.r);
        EXPECT_EQ(c.b, background.b);
    }
    // The panel: grey 64 at half opacity over the wallpaper.
    const auto half = [](int over, int under) { return (over * 128 + under * 127) / 255; };
    // Three pixels in is past the one-pixel frame and clear of the centred title. Red comes to (64
    // * 128 + 32 * 127) / 255 = 48 and blue to 127.
    const Rgb panel = At(canvas, r.left + 3, r.top + 3);
    EXPECT_NEAR(panel.r, half(64, background.r), 1);
    EXPECT_NEAR(panel.g, half(64, background.g), 1);
    EXPECT_NEAR(panel.b, half(64, background.b), 1);
    // The frame: white at half opacity over the panel, on all four edges.
    for (const auto& p : {std::pair{r.left, r.top + 100}, std::pair{r.right - 1, r.top + 100},
                          std::pair{r.left + 100, r.top}, std::pair{r.left + 100, r.bottom - 1}}) {
        const Rgb c = At(canvas, p.first, p.second);
        EXPECT_NEAR(c.r, half(255, panel.r), 1) << p.first << ", " << p.second;
        EXPECT_NEAR(c.b, half(255, panel.b), 1) << p.first << ", " << p.second;
    }

    // 270 x 216: title band 27, rows 34, columns 30.
    const int e = 27, f = 34, cw = 30;
    // With a panel red of 48 the level is 68: above the panel, yet below the dimmed days, which
    // reach about 151.
    const int level = panel.r + 20;
    const Ink title = FindInk(canvas, EdgeRect{r.left + 1, r.top + 1, r.right - 1, r.top + e}, level, r);
    ASSERT_TRUE(title.Found());
    EXPECT_NEAR((title.left + title.right) / 2, (r.left + r.right) / 2, 4);
    EXPECT_GT(title.right - title.left, names ? 60 : 20) << "a month name and a year";
    EXPECT_GT(title.brightest, 240);

    for (int k = 0; k < (names ? 7 : 0); ++k) {
        SCOPED_TRACE(::testing::Message() << "weekday column " << k);
        // Weekday columns start at k * 216 / 7, while day columns below start at k * 30, so the
        // last ones begin at 185 and 180.
        const EdgeRect cell{r.left + k * 216 / 7, r.top + e, r.left + k * 216 / 7 + cw, r.top + e + f};
        const Ink ink = FindInk(canvas, cell, level, r);
        ASSERT_TRUE(ink.Found());
        EXPECT_NEAR((ink.left + ink.right) / 2, (cell.left + cell.right) / 2, 3);
        // The title's descenders may reach into this band: the names' lower
        // edge lies in the lower half of the row.
        EXPECT_GT(ink.bottom, (cell.top + cell.bottom) / 2);
        EXPECT_LT(ink.bottom, cell.bottom - 1);
    }

    // February 2015: 28 opaque days in four rows, then 1 to 14 of March dimmed.
    int opaqueBrightest = 0, dimBrightest = 255;
    for (int row = 0; row < 6; ++row)
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(::testing::Message() << "row " << row << ", column " << k);
            const EdgeRect cell{r.left + k * cw, r.top + e + f + row * f, r.left + (k + 1) * cw,
                                r.top + e + f + (row + 1) * f};
            const Ink ink = FindInk(canvas, cell, level, r);
            ASSERT_TRUE(ink.Found());
            EXPECT_NEAR((ink.left + ink.right) / 2, (cell.left + cell.right) / 2, 3);
            EXPECT_GT(ink.top, cell.top);
            EXPECT_LT(ink.bottom, cell.bottom - 1);
            // The brightest pixel of all opaque days is compared with the weakest peak among the
            // dimmed ones. White at half opacity over red 48 gives about 151, between the level
            // and 200.
            if (row < 4)
                opaqueBrightest = std::max(opaqueBrightest, ink.brightest);
            else
                dimBrightest = std::min(dimBrightest, ink.brightest);
        }
    EXPECT_GT(opaqueBrightest, 240);
    EXPECT_LT(dimBrightest, 200) << "days of the next month are half transparent";
    EXPECT_GT(dimBrightest, level);
}

TEST(CalendarDrawing, RectangleReachingOutsideTheCanvasIsCut)
{
    TimeZoneGuard zone("Europe/Paris");
    CxImage canvas = SolidCanvas(300, 200, Rgb{200, 200, 200});
    DrawCalendar(canvas, -50, 120, 110, 320, LocalTime(2015, 2, 14, 12));
    EXPECT_LT(At(canvas, 0, 199).r, 200);
    // This corner belongs to both the top and the right edge of the frame. Blended once, white
    // over the panel's 131 gives 193; blending it a second time would give 224 and fail here.
    EXPECT_LT(At(canvas, 109, 120).r, 200);
    // Column 110 and row 119 are the first ones outside the rectangle, whose right edge is
    // exclusive.
    EXPECT_EQ(At(canvas, 110, 150).r, 200);
    EXPECT_EQ(At(canvas, 50, 119).r, 200);

    // An empty rectangle, and an empty canvas, draw nothing.
    DrawCalendar(canvas, 10, 10, 10, 50, LocalTime(2015, 2, 14, 12));
    EXPECT_EQ(At(canvas, 10, 20).r, 200);
    CxImage empty;
    DrawCalendar(empty, 0, 0, 100, 100, LocalTime(2015, 2, 14, 12));
    EXPECT_FALSE(empty.IsImageValid());
}

TEST(CalendarDrawing, PictureStartsAsTheCanvasUnderIt)
{
    // A canvas with a bright left half: the panel over it keeps the halves.
    CxImage canvas = SolidCanvas(200, 100, Rgb{0, 0, 0});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            canvas.SetImagePixel(x, y, MakeRgbQuad(250, 250, 250));
    CCalendarImage calendar;
    // The picture begins at canvas column 50, so its first 50 columns lie over the bright half and
    // the rest over the black one.
    ASSERT_TRUE(calendar.Create(100, 50, 0, 100, canvas, 0));
    const QImage& picture = calendar.Picture();
    ASSERT_EQ(picture.width(), 100);
    ASSERT_EQ(picture.height(), 100);
    // Half-opaque grey 64 gives about 156 over 250 and 32 over black. Row 95 lies below the last
    // row of days and above the frame, so neither sample meets text.
    EXPECT_GT(qRed(picture.pixel(2, 95)), 150);
    EXPECT_LT(qRed(picture.pixel(97, 95)), 40);
    EXPECT_FALSE(calendar.Create(0, 0, 0, 10, canvas, 0));
}
