// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopUrlOpener.h"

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
