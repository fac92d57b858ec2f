// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>
#include <mutex>

// The process-wide holder of one facility of the outside world (clock,
// monitors, process starter...): the real implementation, made on first use,
// unless a test put a fake in. Setting null brings the real one back; Set
// returns the previous one so that a test can put it back. Safe from any
// thread.
template <class Interface> class ServiceSlot
{
  public:
    explicit ServiceSlot(std::function<std::shared_ptr<Interface>()> makeReal) : m_makeReal(std::move(makeReal)) {}

    std::shared_ptr<Interface> Get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_current)
            m_current = m_makeReal();
        return m_current;
    }

    std::shared_ptr<Interface> Set(std::shared_ptr<Interface> replacement)
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<Interface> previous = std::move(m_current);
        m_current = std::move(replacement);
        if (!previous)
            previous = m_makeReal();
        return previous;
    }

  private:
    std::mutex m_mutex;
    std::shared_ptr<Interface> m_current;
    std::function<std::shared_ptr<Interface>()> m_makeReal;
};
