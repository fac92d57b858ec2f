// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/OwnerThread.h"

#include <QThread>

// Holds the owner as one atomic thread handle, set at construction or claimed by the first Check
// on a copy; later checks compare against it.
COwnerThread::COwnerThread() noexcept : m_owner(QThread::currentThreadId()) {}

#ifdef ORVELA_CHECKED_BUILD
void COwnerThread::Check(const char* object, const char* function) const noexcept
{
    const Qt::HANDLE current = QThread::currentThreadId();
    Qt::HANDLE owner = m_owner.load(std::memory_order_acquire);
    // If two threads race to claim a copy, the failed exchange loads the winner's handle into
    // owner, so the loser fails the comparison below.
    if (owner == nullptr && m_owner.compare_exchange_strong(owner, current, std::memory_order_acq_rel))
        return;
    if (owner != current)
        qFatal("%s::%s called on a thread that does not own the object", object, function);
}
#endif
