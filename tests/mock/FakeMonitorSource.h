// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <mutex>

#include "platform/system/MonitorSource.h"

// A monitor source for tests: answers the list it was given, as it is
// (negative origins, no primary monitor, any order).
class FakeMonitorSource : public IMonitorSource
{
  public:
    FakeMonitorSource() = default;
    explicit FakeMonitorSource(QList<MonitorDesc> monitors);

    void SetMonitors(QList<MonitorDesc> monitors);
    QList<MonitorDesc> Monitors() const override;

    // One monitor of the given rectangle, work area = rect.
    static MonitorDesc Monitor(int x, int y, int w, int h, bool primary, const QString& name = {});

  private:
    mutable std::mutex m_mutex;
    QList<MonitorDesc> m_monitors;
};
