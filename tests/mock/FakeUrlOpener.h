// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <mutex>

#include <QList>

#include "platform/system/UrlOpener.h"

// Records the addresses that would have been opened (only those the origin
// rule lets through) and answers true for them.
class FakeUrlOpener : public IUrlOpener
{
  public:
    bool OpenUrl(const QUrl& url, UrlOrigin origin) override;
    QList<QUrl> Opened() const;

  private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_opened;
};
