// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/FakeUrlOpener.h"

// Records a URL instead of opening it, provided isUrlAllowed accepts it for its origin; a refused
// one leaves no record.
bool FakeUrlOpener::openUrl(const QUrl& url, UrlOrigin origin)
{
    if (!isUrlAllowed(url, origin))
        return false;
    std::lock_guard lock(m_mutex);
    m_opened << url;
    return true;
}

QList<QUrl> FakeUrlOpener::opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}
