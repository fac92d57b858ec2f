// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QIcon>
#include <QObject>
#include <QString>

#include "screensaver/ScreensaverInput.h"

class CForeignWindowPreview;
class QWidget;

// What a screensaver window reports after its start.
struct ScreensaverStartResult
{
    bool success = false;
    QString message;
};

// The window of a screensaver program: full screen over the whole desktop,
// or a black preview inside another program's window. A full-screen window
// ends on a key or button press and on a real mouse movement.
class CKestruneScreensaverWnd : public QObject
{
  public:
    explicit CKestruneScreensaverWnd(const QIcon& icon = QIcon());
    ~CKestruneScreensaverWnd() override;

    // A frameless, topmost window over the virtual desktop with a hidden
    // cursor, shown only when asked.
    bool CreateFullScreen(bool show, const QString& title);

    // A black child filling the window with that X id (0: the desktop's
    // active window). False when there is no parent, or when the child could
    // not be made (the mode is then already the preview).
    bool CreatePreview(quint64 parentWindowId);

    virtual ScreensaverStartResult StartScreensaver() = 0;
    virtual void AnimateOnIdle() = 0;
    // Destroys the window.
    virtual void CloseScreensaver();

    ScreensaverWindowMode GetMode() const { return m_mode; }
    bool HasWindow() const;
    QWidget* FullScreenWidget() const { return m_fullScreen.get(); }
    CForeignWindowPreview* Preview() const { return m_preview.get(); }

    // The input rules, for one event of the full-screen window.
    bool PreTranslateMessage(ScreensaverInputKind kind, QPoint position = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): the screensaver windows derived from this frame drive
    // its state
    QIcon m_icon;
    ScreensaverWindowMode m_mode = ScreensaverWindowNotCreated;
    ScreensaverInputState m_input;
    std::unique_ptr<QWidget> m_fullScreen;
    std::unique_ptr<CForeignWindowPreview> m_preview;
    // NOLINTEND(misc-non-private-member-variables-in-classes)
};
