// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/core/Clock.h"

// The system's clock.
class SystemClock : public IClock
{
  public:
    qint64 Now() const override;
};
