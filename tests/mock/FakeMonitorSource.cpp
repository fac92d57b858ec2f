// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeMonitorSource.h"

// Keeps a monitor list that a test can swap while other threads read it. SetMonitors and Monitors
// take the same mutex, so a reader gets the old list or the new one whole, as its own copy.
FakeMonitorSource::FakeMonitorSource(QList<MonitorDesc> monitors) : m_monitors(std::move(monitors)) {}

void FakeMonitorSource::SetMonitors(QList<MonitorDesc> monitors)
{
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

QList<MonitorDesc> FakeMonitorSource::Monitors() const
{
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

MonitorDesc FakeMonitorSource::Monitor(int x, int y, int w, int h, bool primary, const QString& name)
{
    MonitorDesc monitor;
    monitor.rect = QRect(x, y, w, h);
    monitor.workArea = monitor.rect;
    monitor.primary = primary;
    monitor.name = name;
    return monitor;
}
