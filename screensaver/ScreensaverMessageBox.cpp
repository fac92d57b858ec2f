// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/ScreensaverMessageBox.h"

#include <QFile>
#include <QMessageBox>

void ShowScreensaverMessage(const QString& caption, const QString& text, ScreensaverMessageIcon icon)
{
    const bool error = icon == ScreensaverMessageIcon::Error;
    // Programs under test answer their boxes through a log instead of a window.
    const QString logPath = qEnvironmentVariable("ORVELA_MSGBOX_LOG");
    if (!logPath.isEmpty()) {
        QFile log(logPath);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(
                (caption + u'|' + QString::fromLatin1(error ? "error" : "information") + u'|' + text + u'\n').toUtf8());
        return;
    }
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok);
    box.exec();
}
