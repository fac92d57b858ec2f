// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/system/MonitorSource.h"

// The monitors of the X server named by DISPLAY, from RandR 1.5
// (XRRGetMonitors): rectangle, primary flag, name. Work areas come from the
// window manager's _NET_WORKAREA, intersected with each monitor. Each call
// opens its own connection, so it may run on any thread.
class X11MonitorSource : public IMonitorSource
{
  public:
    QList<MonitorDesc> Monitors() const override;
};
