// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopUrlOpener.h"

#include <thread>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/system/ProcessStarter.h"

bool IsUrlAllowed(const QUrl& url, UrlOrigin origin)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (origin == UrlOrigin::Program)
        return true;
    // From outside: a web page and nothing else, so that a downloaded text
    // cannot open local files or start handlers of other schemes.
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool DesktopUrlOpener::OpenUrl(const QUrl& url, UrlOrigin origin)
{
    if (!IsUrlAllowed(url, origin))
        return false;
    return StartDetached(CurrentProcessStarter(), QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

bool DesktopUrlOpener::OpenUrlWatched(const QUrl& url, UrlOrigin origin, std::function<void()> onFailure)
{
    if (!IsUrlAllowed(url, origin))
        return false;
    const std::shared_ptr<IProcessStarter> starter = CurrentProcessStarter();
    if (!starter)
        return false;
    const ProcessId id = starter->StartArgs(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    if (!id.IsValid())
        return false;
    // Waited for on a thread of its own (the handler may run as long as the
    // browser it started); the verdict goes back to the application's thread.
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    std::thread([starter, id, verdictMs = m_verdictMs, application, onFailure = std::move(onFailure)] {
        const ProcessWait wait = starter->Wait(id, verdictMs);
        if (wait.state == ProcessWait::State::TimedOut) {
            starter->Wait(id, -1);
            return;
        }
        const bool failed = !(wait.state == ProcessWait::State::Exited && wait.code == 0);
        if (failed && onFailure && application)
            QMetaObject::invokeMethod(application, onFailure, Qt::QueuedConnection);
    }).detach();
    return true;
}
