// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/WebLinks.h"

#include <QUrl>

#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"

QString LoadWebLink(int stringId)
{
    const QString text = LoadResString(stringId);
    QUrl url(text, QUrl::StrictMode);
    const QString server = GetWebServer().trimmed();
    // The resources name the setting's default host.
    const QString written = QString::fromLatin1(Setting::WebServer.defaultValue);
    if (!url.isValid() || server.isEmpty() || url.host().compare(written, Qt::CaseInsensitive) != 0)
        return text;
    QUrl moved = url;
    moved.setAuthority(server, QUrl::StrictMode);
    // A setting that is no host name keeps the written address.
    if (!moved.isValid() || moved.host().isEmpty())
        return text;
    return moved.toString();
}
