// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeUrlOpener.h"

// Asks IsUrlAllowed before logging, so a refused address answers false and leaves no entry in
// Opened().
bool FakeUrlOpener::OpenUrl(const QUrl& url, UrlOrigin origin)
{
    if (!IsUrlAllowed(url, origin))
        return false;
    std::lock_guard lock(m_mutex);
    m_opened << url;
    return true;
}

QList<QUrl> FakeUrlOpener::Opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}
