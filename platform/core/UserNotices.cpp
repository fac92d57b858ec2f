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
    UserNoticeWithdrawer withdrawer;
};

NoticeState& State()
{
    static NoticeState state;
    return state;
}

// Posts to the user-interface thread a call of the callback that the state
// holds (member) when the call runs, with args; nothing without an
// application.
template <typename Callback, typename... Args> void PostToCurrent(Callback NoticeState::*member, Args... args)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [member, args...] {
            Callback callback;
            {
                NoticeState& current = State();
                const std::lock_guard<std::mutex> lock(current.mutex);
                callback = current.*member;
            }
            if (callback)
                callback(args...);
        },
        Qt::QueuedConnection);
}

} // namespace

void RaiseUserNotice(const QString& cause, const QString& text)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.raised.insert(cause).second)
        return;
    // Posted, also from the user-interface thread itself: the caller may
    // hold locks that showing the notice must not meet. Posted under the
    // lock, so that a withdrawal posted after it comes after it.
    PostToCurrent(&NoticeState::handler, cause, text);
}

void ResolveUserNotice(const QString& cause)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.raised.erase(cause);
}

void WithdrawUserNotice(const QString& cause)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.raised.erase(cause) == 0)
        return;
    PostToCurrent(&NoticeState::withdrawer, cause);
}

UserNoticeHandler SetUserNoticeHandler(UserNoticeHandler handler)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::swap(state.handler, handler);
    return handler;
}

UserNoticeWithdrawer SetUserNoticeWithdrawer(UserNoticeWithdrawer withdrawer)
{
    NoticeState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::swap(state.withdrawer, withdrawer);
    return withdrawer;
}
