// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QString>

#include "platform/system/MonitorSource.h"

// One display monitor of the monitor table: its rectangle and work area in
// screen coordinates (exclusive right and bottom edges, as the compositor
// counts them), whether it is the primary monitor, and its name.
class CMonitorInfo
{
  public:
    CMonitorInfo() = default;
    explicit CMonitorInfo(const MonitorDesc& desc);

    const EdgeRect& GetMonitorRect() const { return m_rcMonitor; }
    const EdgeRect& GetWorkRect() const { return m_rcWork; }
    bool IsPrimary() const { return m_bPrimary; }
    // The name the display server gives the monitor (for example "DP-1");
    // empty when it reports none.
    QString GetName() const { return m_name; }

    bool operator==(const CMonitorInfo&) const = default;

  private:
    EdgeRect m_rcMonitor;
    EdgeRect m_rcWork;
    bool m_bPrimary = false;
    QString m_name;
};

// Copies count entries from source to target (both must hold that many).
void CopyMonitorInfos(CMonitorInfo* target, const CMonitorInfo* source, qsizetype count);
// Replaces target with a copy of source.
void CopyMonitorInfos(QList<CMonitorInfo>& target, const QList<CMonitorInfo>& source);
