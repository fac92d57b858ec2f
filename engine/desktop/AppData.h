// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "engine/desktop/DesktopInfo.h"

// The one holder of the program's monitor table. It starts out as plain data
// (no monitors, origin and size 0), so it may be read before the start-up
// first fills it.
class CAppData
{
  public:
    CDesktopInfo m_desktopInfo;
};

// The program-wide monitor table holder.
extern CAppData theAppData;
