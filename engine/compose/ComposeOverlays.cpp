// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The calendar and the information text over the composed canvas.
#include <algorithm>

#include "engine/compose/ComposeWallpaper.h"
#include "engine/overlays/CalendarImage.h"
#include "engine/overlays/InfoText.h"

// Passes the calendar and the information text to their drawing functions for an already composed
// canvas. Each overlay is skipped when the canvas is invalid or its monitor is lacking. Percent
// settings become fractions on the way, and the calendar's rectangle is computed from the primary
// monitor's.
void DrawCalendarOverlay(CxImage& canvas, const DesktopLayout& desktop, const CalendarOverlay& calendar,
                         std::time_t now)
{
    const EdgeRect* primary = desktop.PrimaryMonitor();
    if (!primary || !canvas.IsImageValid())
        return;
    // Clamped before scaling: a setting of 10 counts as 25 and gives 0.25, 150 gives 1.0.
    const float size = float(std::clamp(calendar.sizePercent, 25, 100)) / 100.0f;
    const float posX = float(std::clamp(calendar.posXPercent, 0, 100)) / 100.0f;
    const float posY = float(std::clamp(calendar.posYPercent, 0, 100)) / 100.0f;
    const EdgeRect r = ComputeCalendarRect(*primary, posX, posY, size);
    DrawCalendar(canvas, r.left, r.top, r.right, r.bottom, now);
}

void DrawInfoOverlay(CxImage& canvas, const DesktopLayout& desktop, const InfoOverlay& info, const QString& sourcePath)
{
    if (desktop.monitors.isEmpty() || !canvas.IsImageValid())
        return;
    // An index outside the list falls back to monitor 0, which exists because an empty list has
    // already returned.
    const int index = info.monitor >= 0 && info.monitor < desktop.monitors.size() ? info.monitor : 0;
    const QString text = ExpandInfoTextVariables(info.text, sourcePath);
    DrawInfoText(desktop.monitors[index], text, canvas, info.fontName, float(info.fontSizePercent) / 100.0f, info.align,
                 info.barShown, float(info.barOpacityPercent) / 100.0f, info.barColor,
                 float(std::clamp(info.posYPercent, 0, 100)) / 100.0f);
}
