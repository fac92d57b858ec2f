// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/wallpapers/EngineState.h"

CEngineState::CEngineState()
{
    m_wallpapers.SetMonitorTable(&m_monitors);
}
