// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/controls/ScreensaverPreviewWnd.h"

#include <thread>

#include <QEvent>
#include <QPalette>
#include <QWindow>

#include "platform/system/ForeignWindowPreview.h"
#include "platform/system/SystemScreensavers.h"

CScreensaverPreviewWnd::CScreensaverPreviewWnd() : QWidget(nullptr)
{
    // A plain black area: it stays black when the screensaver draws nothing.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CScreensaverPreviewWnd::~CScreensaverPreviewWnd()
{
    OnDestroy();
}

bool CScreensaverPreviewWnd::StartScreensaver(QWidget* frame, const QString& path)
{
    if (!frame)
        return false;
    // The screensaver makes its preview a child of the frame's window: the
    // frame needs a window of its own on the display for that. Making it
    // makes the frame's siblings (the monitor picture among them) windows
    // too, stacked as they come, whatever the frame's earlier raise said:
    // the frame is raised again once its window exists, so that it lies on
    // top of the picture on the screen.
    const quint64 frameWindow = static_cast<quint64>(frame->winId());
    RaiseFrame(frame);
    setParent(frame);
    setGeometry(frame->rect());
    show();
    raise();
    // Whatever shows, lays out or resizes the page afterwards (a tab switch,
    // a maximised window) finds the frame on top again.
    m_frame = frame;
    if (QWidget* page = frame->parentWidget())
        page->installEventFilter(this);
    frame->installEventFilter(this);
    m_starter = CurrentProcessStarter();
    if (!m_starter)
        return true;
    if (IsSystemScreensaver(path)) {
        // A program of the desktop's collection draws straight into the
        // window it is given: it gets a window of its own inside the frame,
        // as a *.scr makes one, which goes when the preview ends.
        auto child = std::make_unique<CForeignWindowPreview>();
        if (child->Show(frameWindow) == CForeignWindowPreview::Outcome::Shown) {
            processInfo = m_starter->StartArgs(path, SystemScreensaverWindowArguments(child->ChildWindowId()));
            m_systemWindow = std::move(child);
        }
        return true;
    }
    // The file and the switch go to the program as they are, so that no
    // character of a file name can change the switches it receives.
    processInfo = m_starter->StartArgs(path, {QStringLiteral("/p"), QString::number(frameWindow)});
    return true;
}

void CScreensaverPreviewWnd::RaiseFrame(QWidget* frame)
{
    // QWidget::raise() does nothing on the display when the frame is already
    // the last of its siblings in Qt's own order, as PlacePreviewFrame left
    // it, even though the siblings' windows were stacked above it when they
    // were made: the frame's window is raised on the display itself.
    frame->raise();
    if (QWindow* window = frame->windowHandle())
        window->raise();
}

bool CScreensaverPreviewWnd::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        if (m_frame && (watched == m_frame || watched == m_frame->parentWidget()))
            RaiseFrame(m_frame);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CScreensaverPreviewWnd::OnDestroy()
{
    if (!processInfo.IsValid() || !m_starter)
        return;
    // The starter asks the process's windows to close, then terminates it
    // and collects it; that can take a moment, which the user-interface
    // thread does not wait for. A preview that already ended is only
    // collected.
    // A collection program's window stays until the program has ended, so
    // that it never draws into a window that is gone.
    std::thread([starter = m_starter, process = processInfo, window = std::move(m_systemWindow)] {
        starter->End(process);
    }).detach();
    processInfo = ProcessId();
}
