// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/KestruneScreensaverWnd.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "platform/system/ForeignWindowPreview.h"

// Owns the screensaver's window, either a full-screen widget or a preview inside a foreign window,
// and closes the full-screen one when the user returns. CreateFullScreen installs this object as
// the widget's event filter. Each key, button or move event then goes from eventFilter through
// PreTranslateMessage to DecideScreensaverInput, which reads and updates m_input. A closing
// verdict calls CloseScreensaver and consumes the event. Moves count only once a derived class has
// set m_input.trackingArmed.
CKestruneScreensaverWnd::CKestruneScreensaverWnd(const QIcon& icon) : m_icon(icon) {}

CKestruneScreensaverWnd::~CKestruneScreensaverWnd() = default;

bool CKestruneScreensaverWnd::HasWindow() const
{
    // A preview object counts only while it has a child window, whereas a full-screen widget
    // counts even when hidden.
    return m_fullScreen || (m_preview && m_preview->ChildWindowId() != 0);
}

bool CKestruneScreensaverWnd::CreateFullScreen(bool show, const QString& title)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(title);
    window->setWindowIcon(m_icon);
    window->setAutoFillBackground(true);
    window->setStyleSheet(QStringLiteral("background: black"));
    // The virtual geometry spans all monitors: two of 1920x1080 side by side give 3840x1080.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->virtualGeometry());
    window->setCursor(Qt::BlankCursor);
    // Without tracking, Qt reports moves only while a button is held, and moving the mouse alone
    // would not end the screensaver.
    window->setMouseTracking(true);
    window->installEventFilter(this);
    if (show)
        window->show();
    m_fullScreen = std::move(window);
    m_mode = ScreensaverWindowFullScreen;
    // Both positions start at the pointer, so the first recorded movement is measured from a real
    // place and not from (0,0).
    m_input.current = m_input.previous = QCursor::pos();
    return true;
}

bool CKestruneScreensaverWnd::CreatePreview(quint64 parentWindowId)
{
    auto preview = std::make_unique<CForeignWindowPreview>();
    const CForeignWindowPreview::Outcome outcome = preview->Show(parentWindowId);
    if (outcome == CForeignWindowPreview::Outcome::NoParent)
        return false;
    // Set before the outcome is checked further: COrvelaScreensaverApp reads this mode to keep its
    // error box away from a failed preview.
    m_mode = ScreensaverWindowPreview;
    if (outcome != CForeignWindowPreview::Outcome::Shown)
        return false;
    m_preview = std::move(preview);
    return true;
}

void CKestruneScreensaverWnd::CloseScreensaver()
{
    // Input that closes the window arrives inside the window's own event
    // handling: the widget goes once that handling is over.
    if (m_fullScreen) {
        m_fullScreen->hide();
        // release() empties m_fullScreen at once, so eventFilter ignores whatever the widget still
        // receives before it is deleted.
        m_fullScreen.release()->deleteLater();
    }
    m_preview.reset();
}

bool CKestruneScreensaverWnd::PreTranslateMessage(ScreensaverInputKind kind, QPoint position)
{
    if (DecideScreensaverInput(m_mode, m_input, kind, position) == ScreensaverInputVerdict::CloseScreensaver) {
        CloseScreensaver();
        return true;
    }
    return false;
}

bool CKestruneScreensaverWnd::eventFilter(QObject* watched, QEvent* event)
{
    // After closing, m_fullScreen is null and differs from any watched object, so late events pass
    // through.
    if (watched != m_fullScreen.get())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt+F4 arrives as SysKeyDown and a plain letter as KeyDown; the input rules close on
        // both.
        const bool system = key->modifiers().testFlag(Qt::AltModifier);
        return PreTranslateMessage(system ? ScreensaverInputKind::SysKeyDown : ScreensaverInputKind::KeyDown);
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (mouse->button()) {
        case Qt::LeftButton:
            return PreTranslateMessage(ScreensaverInputKind::LeftButtonDown);
        case Qt::RightButton:
            return PreTranslateMessage(ScreensaverInputKind::RightButtonDown);
        case Qt::MiddleButton:
            return PreTranslateMessage(ScreensaverInputKind::MiddleButtonDown);
        // Other buttons, such as back and forward, do not end the screensaver.
        default:
            return false;
        }
    }
    case QEvent::MouseMove:
        // Global coordinates match the QCursor::pos() start values; local ones would be off
        // whenever the widget's origin is not (0,0).
        return PreTranslateMessage(ScreensaverInputKind::MouseMove,
                                   static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    default:
        return false;
    }
}
