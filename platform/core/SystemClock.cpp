// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/SystemClock.h"

#include <QDateTime>

qint64 SystemClock::Now() const
{
    return QDateTime::currentSecsSinceEpoch();
}
