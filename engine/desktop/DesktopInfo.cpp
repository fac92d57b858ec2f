// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/desktop/DesktopInfo.h"

namespace {

// Fills the monitor table from the current monitor source and tells whether the table still
// matches it. Rebuild and HasChanged derive both entries and virtual size from one list of
// descriptions, through the same two helpers, so a fresh result can be compared with the stored
// one. Having no source counts as having no monitors.
QList<MonitorDesc> ReadMonitorSource()
{
    const std::shared_ptr<IMonitorSource> source = CurrentMonitorSource();
    return source ? source->Monitors() : QList<MonitorDesc>{};
}

void FillTable(const QList<MonitorDesc>& descs, QList<CMonitorInfo>& monitors, QPoint& origin)
{
    monitors.clear();
    monitors.reserve(descs.size());
    for (const MonitorDesc& desc : descs)
        monitors.append(CMonitorInfo(desc));
    origin = descs.isEmpty() ? QPoint(0, 0) : VirtualDesktopRect(descs).topLeft();
}

QSize BoundingSize(const QList<MonitorDesc>& descs)
{
    return descs.isEmpty() ? QSize(0, 0) : VirtualDesktopRect(descs).size();
}

} // namespace

void EnumerateMonitors(QList<CMonitorInfo>& monitors, QPoint& origin)
{
    FillTable(ReadMonitorSource(), monitors, origin);
}

QSize GetVirtualScreenSize()
{
    return BoundingSize(ReadMonitorSource());
}

const CMonitorInfo* CDesktopInfo::GetPrimaryMonitor() const
{
    for (const CMonitorInfo& monitor : m_monitors) {
        if (monitor.IsPrimary())
            return &monitor;
    }
    return nullptr;
}

EdgeRect CDesktopInfo::GetMonitorRectRelative(const EdgeRect& screenRect) const
{
    // With the origin at (-1920, 0), left -1920 and right 0 become 0 and 1920; the size stays the
    // same.
    return {screenRect.left - m_originX, screenRect.top - m_originY, screenRect.right - m_originX,
            screenRect.bottom - m_originY};
}

bool CDesktopInfo::HasChanged() const
{
    // One reading of the source serves both the size and the entries, so a
    // change between two readings cannot slip through.
    const QList<MonitorDesc> descs = ReadMonitorSource();
    const QSize size = BoundingSize(descs);
    if (size.width() != m_virtualWidth || size.height() != m_virtualHeight)
        return true;

    QList<CMonitorInfo> current;
    QPoint origin;
    // The origin needs no test of its own: it follows from the monitor rectangles, which are
    // compared below.
    FillTable(descs, current, origin);
    // Equal counts are what make indexing both lists with one i valid.
    if (current.size() != m_monitors.size())
        return true;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const CMonitorInfo& now = current.at(i);
        const CMonitorInfo& was = m_monitors.at(i);
        // Compared field by field because CMonitorInfo's operator== would include the work area
        // too.
        if (!(now.GetMonitorRect() == was.GetMonitorRect()) || now.IsPrimary() != was.IsPrimary() ||
            now.GetName() != was.GetName())
            return true;
    }
    return false;
}

void CDesktopInfo::Rebuild()
{
    m_owner.Check("CDesktopInfo", "Rebuild");
    const QList<MonitorDesc> descs = ReadMonitorSource();
    QPoint origin;
    // Replaces the old entries, so repeated calls do not accumulate monitors.
    FillTable(descs, m_monitors, origin);
    m_originX = origin.x();
    m_originY = origin.y();
    const QSize size = BoundingSize(descs);
    m_virtualWidth = size.width();
    m_virtualHeight = size.height();
}
