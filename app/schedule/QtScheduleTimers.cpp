// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/schedule/QtScheduleTimers.h"

#include <QTimer>

namespace {

// Runs four single-shot Qt timers and passes each timeout to one shared handler with the timer's
// id. An id's position here is its slot in m_timers, so Start(1003, 60000) arms m_timers[2].
constexpr int kTimerIds[4] = {IDT_UPDATE_NOW, IDT_UPDATE_INTERVAL, IDT_UPDATE_DAILY, IDT_CHECK_NEW_WALLPAPERS};

} // namespace

QtScheduleTimers::QtScheduleTimers()
{
    for (int i = 0; i < 4; ++i) {
        m_timers[i] = std::make_unique<QTimer>();
        m_timers[i]->setSingleShot(true);
        const int id = kTimerIds[i];
        // m_handler is read when the timer fires, so it can be replaced or cleared at any time;
        // the captured this stays valid because the object owns the timers.
        QObject::connect(m_timers[i].get(), &QTimer::timeout, m_timers[i].get(), [this, id] {
            if (m_handler)
                m_handler(id);
        });
    }
}

QtScheduleTimers::~QtScheduleTimers() = default;

void QtScheduleTimers::SetTimeoutHandler(std::function<void(int id)> handler)
{
    m_handler = std::move(handler);
}

QTimer* QtScheduleTimers::Timer(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kTimerIds[i] == id)
            return m_timers[i].get();
    // For an unknown id, Start and Stop then do nothing and the queries give false or 0.
    return nullptr;
}

void QtScheduleTimers::Start(int id, int milliseconds)
{
    if (QTimer* timer = Timer(id))
        timer->start(milliseconds);
}

void QtScheduleTimers::Stop(int id)
{
    if (QTimer* timer = Timer(id))
        timer->stop();
}

bool QtScheduleTimers::IsActive(int id) const
{
    const QTimer* timer = Timer(id);
    return timer && timer->isActive();
}

int QtScheduleTimers::Interval(int id) const
{
    const QTimer* timer = Timer(id);
    // A stopped QTimer keeps its last interval, hence the check that it is armed.
    return timer && timer->isActive() ? timer->interval() : 0;
}
