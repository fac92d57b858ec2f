// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <array>
#include <ctime>

#include <QImage>
#include <QString>

#include "platform/image/Image.h"

// The month calendar drawn over the wallpaper: a translucent dark panel with a
// thin light frame, the month name and year, the weekday names (the week
// starts on Sunday) and six weeks of day numbers, the days of the neighbouring
// months dimmed. Month and weekday names come from the program's string table
// (LoadResString), so they follow the user-interface language in force.
//
// Plain functions over the canvas: the caller reads the calendar settings and
// passes them down. Threads: runs on the thread that composes.

// The calendar's rectangle inside the area (canvas coordinates, exclusive
// right and bottom): h = trunc(area height x size), w = trunc(h x 0.8), placed
// at the fractions posX and posY of the free space. The fractions are the
// percent settings / 100 (size already limited to 0.25..1, positions to 0..1).
EdgeRect ComputeCalendarRect(const EdgeRect& area, float posX, float posY, float size);

// Draws the month of `now` into the rectangle (canvas coordinates, exclusive
// right and bottom) of the canvas. Parts of the rectangle outside the canvas
// are skipped.
void DrawCalendar(CxImage& canvas, int left, int top, int right, int bottom, std::time_t now);
// The same with the current time.
void DrawCalendar(CxImage& canvas, int left, int top, int right, int bottom);

// What the calendar shows for a moment, in local time.
struct CalendarCell
{
    int day = 0;          // day of the month, 1..31
    bool inMonth = false; // drawn opaque; otherwise dimmed
};
struct CalendarMonth
{
    bool valid = false;                   // false when the local date could not be computed
    int month = 0;                        // 1..12, 0 when not valid
    int year = 0;                         // 0 when not valid
    QString title;                        // month name, a space and the year ("March 2015")
    std::array<QString, 7> weekdays;      // Sunday first
    std::array<CalendarCell, 42> cells{}; // six rows of seven, Sunday first
};
CalendarMonth ComputeCalendarMonth(std::time_t time);

// String ids of the names in the program's string table.
int CalendarMonthStringId(int month);     // 1..12; 0 for another value
int CalendarWeekdayStringId(int weekday); // 0 (Sunday)..6; 0 for another value

// The calendar picture: starts as a copy of the canvas under the calendar and
// gets the panel, the frame and the texts.
class CCalendarImage
{
  public:
    CCalendarImage() = default;
    virtual ~CCalendarImage();

    // Draws the month of `time` into a new width x height picture whose
    // top-left corner lies at (left, top) of the canvas. True when drawn;
    // false when the size is not positive or the picture cannot be made.
    bool Create(int height, int left, int top, int width, const CxImage& canvas, std::time_t time);

    // The picture (Format_RGB32), null before Create.
    const QImage& Picture() const { return m_picture; }

  private:
    QImage m_picture;
};
