// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QList>
#include <QRect>
#include <QString>

#include "platform/core/EdgeRect.h"

// One display monitor as the desktop reports it.
//
// Rectangles are QRects in screen coordinates. Mind that QRect::right() and
// QRect::bottom() are INCLUSIVE (x + width - 1). Code that follows the
// Windows convention of exclusive right and bottom edges converts with
// ToEdgeRect() / FromEdgeRect() (platform/core/EdgeRect.h), and nowhere else.
struct MonitorDesc
{
    QRect rect;     // the monitor's area
    QRect workArea; // the part not covered by panels; the whole rect when unknown
    bool primary = false;
    QString name; // the monitor's name as the X server gives it (e.g. "DP-1"), may be empty

    bool operator==(const MonitorDesc&) const = default;
};

// The list of monitors, in the order in which the display server enumerates
// them. An empty list means no display or no monitor could be read; it is a
// normal answer, never an error that stops the caller.
class IMonitorSource
{
  public:
    virtual ~IMonitorSource() = default;
    virtual QList<MonitorDesc> Monitors() const = 0;
};

// The source the program uses (the X server's unless a test replaced it).
// Safe to call from any thread.
std::shared_ptr<IMonitorSource> CurrentMonitorSource();

// Replaces the process-wide source; a null pointer brings the real one back.
// Returns the previous source.
std::shared_ptr<IMonitorSource> SetCurrentMonitorSource(std::shared_ptr<IMonitorSource> source);

// The virtual desktop that the wallpaper canvas covers, in screen
// coordinates: from the smallest left and top of all monitors, but never right
// of or below the screen's own origin (0, 0), to the largest right and bottom
// edge. The origin stays at or above (0, 0) because X (and every desktop that
// spans one picture over its monitors) anchors the background at the screen's
// (0, 0); the far edges reach every monitor, so each monitor lies inside the
// canvas wherever it is: at negative coordinates, with gaps between monitors,
// stacked in mixed sizes, or with no monitor at (0, 0) at all. Empty without
// monitors. A canvas position is a screen position minus topLeft().
QRect VirtualDesktopRect(const QList<MonitorDesc>& monitors);

// Applies the rule for monitors without a primary flag: when none is flagged,
// the monitor at (0, 0) becomes primary, else the first. Used by the real
// sources; fakes give their lists as they are.
void ChoosePrimaryMonitor(QList<MonitorDesc>& monitors);
