// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopHelpViewer.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/system/UrlOpener.h"

bool DesktopHelpViewer::ShowHelp(const QString& helpFilePath, int)
{
    // A missing page is the caller's to report; the handler would only show
    // an error page of its own, or nothing.
    const QFileInfo file(helpFilePath);
    if (!file.isFile())
        return false;
    const QString path = file.absoluteFilePath();
    const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener();
    std::function<void()> onFailure;
    if (m_ownWindow)
        onFailure = [ownWindow = m_ownWindow, path] { ownWindow(path); };
    if (opener && opener->OpenUrlWatched(QUrl::fromLocalFile(path), UrlOrigin::Program, onFailure))
        return true;
    return m_ownWindow && m_ownWindow(path);
}
