// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/desktop/MonitorInfo.h"

// Builds a table entry from a reported monitor, using the whole monitor rectangle when the work
// area is not valid, and copies entries by array or list.
CMonitorInfo::CMonitorInfo(const MonitorDesc& desc)
    : m_rcMonitor(ToEdgeRect(desc.rect)), m_rcWork(ToEdgeRect(desc.workArea.isValid() ? desc.workArea : desc.rect)),
      m_bPrimary(desc.primary), m_name(desc.name)
{
}

void CopyMonitorInfos(CMonitorInfo* target, const CMonitorInfo* source, qsizetype count)
{
    // A count of 0 leaves the target untouched.
    for (qsizetype i = 0; i < count; ++i)
        target[i] = source[i];
}

void CopyMonitorInfos(QList<CMonitorInfo>& target, const QList<CMonitorInfo>& source)
{
    target = source;
}
