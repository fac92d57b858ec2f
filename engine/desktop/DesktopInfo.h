// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

#include "engine/desktop/MonitorInfo.h"
#include "platform/core/OwnerThread.h"

// The monitor table: every monitor in the order the display server lists
// them, the origin of the virtual desktop (the smallest left and top of all
// monitors, never above 0) and the virtual desktop's size, which reaches from
// the origin to the farthest right and bottom monitor edge
// (VirtualDesktopRect), so that every monitor lies inside it.
//
// The wallpaper canvas covers the virtual desktop with the origin moved to
// (0, 0): a canvas position is a screen position minus the origin.
//
// The table may be empty (no display, or a server that reports no monitor);
// then the origin is (0, 0), the size 0 x 0 and there is no primary monitor.
//
// Written on the UI thread only (Rebuild checks its thread: COwnerThread);
// the wallpaper worker composes on a copy of its own (a snapshot's), so the
// table is read-only to everything but the rebuild after a change.
class CDesktopInfo
{
  public:
    // The first monitor flagged primary, in table order; null when none is.
    const CMonitorInfo* GetPrimaryMonitor() const;

    // A screen rectangle moved into canvas coordinates.
    EdgeRect GetMonitorRectRelative(const EdgeRect& screenRect) const;

    // True when the monitors now reported differ from the table: another
    // virtual size, another number of monitors, or at one index another
    // rectangle, primary flag or name (compared with case). Work areas do not
    // count, so a moved panel is no change.
    bool HasChanged() const;

    // Enumerates the monitors into the table and stores the virtual size
    // right after (what the start-up and the rebuild after a change do).
    void Rebuild();

    QSize GetVirtualSize() const { return QSize(m_virtualWidth, m_virtualHeight); }
    QPoint GetOrigin() const { return QPoint(m_originX, m_originY); }
    const QList<CMonitorInfo>& GetMonitors() const { return m_monitors; }

  private:
    QList<CMonitorInfo> m_monitors;
    int m_originX = 0;
    int m_originY = 0;
    int m_virtualWidth = 0;
    int m_virtualHeight = 0;
    COwnerThread m_owner;
};

// Rebuilds a monitor list from the current monitor source and writes the
// virtual desktop's origin into origin. Does not touch any virtual size.
void EnumerateMonitors(QList<CMonitorInfo>& monitors, QPoint& origin);

// The size of the virtual screen as the monitor source now reports it: from
// the origin to the farthest monitor edges (0 x 0 without monitors).
QSize GetVirtualScreenSize();
