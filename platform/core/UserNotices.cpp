// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/UserNotices.h"

#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QMetaObject>

namespace {

struct NoticeState
{
    std::mutex mutex;
    std::set<QString> raised; // causes told and not over yet
    UserNoticeHandler handler;
};

NoticeState& State()
{
    static NoticeState state;
    return state;
}

} // namespace

void RaiseUserNotice(const QString& cause, const QString& text)
{
    NoticeState& state = State();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.raised.insert(cause).second)
            return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Posted, also from the user-interface thread itself: the caller may
    // hold locks that showing the notice must not meet.
    QMetaObject::invokeMethod(
        application,
        [cause, text] {
            UserNoticeHandler handler;
            {
                NoticeState& current = State();
                const std::lock_guard<std::mutex> lock(current.mutex);
                handler = current.handler;
            }
            if (handler)
                handler(cause, text);
        },
        Qt::QueuedConnection);
}

void ResolveUserNotice(const QString& cause)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.raised.erase(cause);
}

UserNoticeHandler SetUserNoticeHandler(UserNoticeHandler handler)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::swap(state.handler, handler);
    return handler;
}
