// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include "platform/ui/MessageBox.h"

namespace {

QPointer<HelpWindow>& TheWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow()
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setOpenLinks(true);
    setOpenExternalLinks(true);
    // Its size in the units of its screen (whatever the scale factor), never
    // more than nine tenths of the screen's work area, so that a small
    // screen with a panel shows it whole, title bar included.
    QSize size(760, 600);
    if (const QScreen* screen = this->screen()) {
        const QSize area = screen->availableGeometry().size();
        if (!area.isEmpty())
            size = size.boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10));
    }
    resize(size);
    setWindowTitle(AppTitle());
    // The title follows the page shown.
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = documentTitle();
        setWindowTitle(title.isEmpty() ? AppTitle() : title);
    });
    // Not left behind when the program ends.
    if (qApp)
        connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

HelpWindow* HelpWindow::Instance()
{
    return TheWindow().data();
}

bool HelpWindow::ShowPage(const QString& helpFilePath)
{
    const QFileInfo file(helpFilePath);
    if (!file.isFile())
        return false;
    if (!TheWindow())
        TheWindow() = new HelpWindow();
    HelpWindow* window = TheWindow();
    window->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
