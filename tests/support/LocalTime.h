// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

// A time of day in the local time zone, as seconds since the epoch (the
// settings store's clock counts so).
inline qint64 LocalTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch();
}
