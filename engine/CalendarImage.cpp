// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/CalendarImage.h"

ImageRect ComputeCalendarRect(const ImageRect& area, float posX, float posY, float size)
{
    const int aw = area.width();
    const int ah = area.height();
    // Products truncated toward zero; the calendar is four fifths as wide as
    // it is high.
    const int h = int(float(ah) * size);
    const int w = int(float(h) * 0.8f);
    const int left = area.left + int(float(aw - w) * posX);
    const int top = area.top + int(float(ah - h) * posY);
    return ImageRect{left, top, left + w, top + h};
}

void DrawCalendar(CxImage&, int, int, int, int, std::time_t) {}
void DrawCalendar(CxImage& canvas, int left, int top, int right, int bottom)
{
    DrawCalendar(canvas, left, top, right, bottom, std::time(nullptr));
}
CCalendarImage::~CCalendarImage() = default;
