// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <map>

#include <QString>
#include <QStringList>

#include "app/schedule/ScheduleTimers.h"

// The schedule's timers without a clock: a test sees which are armed and for
// how long, and runs one out when its time would have come.
class FakeScheduleTimers : public IScheduleTimers
{
  public:
    void SetTimeoutHandler(std::function<void(int id)> handler) override { m_handler = std::move(handler); }
    void Start(int id, int milliseconds) override
    {
        if (!Name(id).isEmpty())
            m_armed[id] = milliseconds;
    }
    void Stop(int id) override { m_armed.erase(id); }
    bool IsActive(int id) const override { return m_armed.count(id) != 0; }
    int Interval(int id) const override
    {
        const auto it = m_armed.find(id);
        return it == m_armed.end() ? 0 : it->second;
    }

    // Runs an armed timer out: it is disarmed and its handler called. False
    // when it was not armed.
    bool RunOut(int id)
    {
        if (!IsActive(id))
            return false;
        m_armed.erase(id);
        if (m_handler)
            m_handler(id);
        return true;
    }

    // The armed timers, as "interval 60000 check 60000" (in order of id).
    QString Armed() const
    {
        QStringList parts;
        for (const auto& [id, milliseconds] : m_armed)
            parts << QStringLiteral("%1 %2").arg(Name(id)).arg(milliseconds);
        return parts.join(QLatin1Char(' '));
    }

  private:
    static QString Name(int id)
    {
        switch (id) {
        case IDT_UPDATE_NOW:
            return QStringLiteral("now");
        case IDT_UPDATE_INTERVAL:
            return QStringLiteral("interval");
        case IDT_UPDATE_DAILY:
            return QStringLiteral("daily");
        case IDT_CHECK_NEW_WALLPAPERS:
            return QStringLiteral("check");
        default:
            return QString();
        }
    }

    std::map<int, int> m_armed;
    std::function<void(int id)> m_handler;
};
