// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <ctime>
#include <optional>

#include <QByteArray>
#include <QtGlobal>

// Puts a time zone in force for the life of the object and brings the
// previous one back (the C library's and Qt's local time both follow TZ).
class TimeZoneGuard
{
  public:
    explicit TimeZoneGuard(const char* zone)
    {
        if (qEnvironmentVariableIsSet("TZ"))
            m_previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_previous)
            qputenv("TZ", *m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

  private:
    std::optional<QByteArray> m_previous;
};
