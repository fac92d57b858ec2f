// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/DesktopHelpViewer.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/system/ProcessStarter.h"

DesktopHelpViewer::DesktopHelpViewer(std::function<QString(const QString&)> findProgram)
    : m_findProgram(std::move(findProgram))
{
    if (!m_findProgram)
        m_findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
}

bool DesktopHelpViewer::ShowHelp(const QString& helpFilePath, int context)
{
    const QFileInfo file(helpFilePath);
    if (!file.isFile())
        return false;
    const QString path = file.absoluteFilePath();
    if (context != 0) {
        const QString xchm = m_findProgram(QStringLiteral("xchm"));
        if (!xchm.isEmpty())
            return StartDetached(CurrentProcessStarter(), xchm, {QStringLiteral("--contextid=%1").arg(context), path});
    }
    return StartDetached(CurrentProcessStarter(), QStringLiteral("xdg-open"),
                         {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
}
