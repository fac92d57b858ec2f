// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/system/ProcessStarter.h"

// The live preview of a screensaver inside a small monitor picture: a black
// child window laid over a frame control, and the screensaver's own process
// started with the preview switch "/p" and the frame's window id, into which
// it draws a window of its own. Deleting the object ends that process.
//
// The preview host (CScreensaverPreviewHost) of the Screensavers page and of
// the screensaver selection dialog owns one at a time (made with new,
// started, and deleted to stop the preview).
// User-interface thread only.
class CForeignWindowPreview;

class CScreensaverPreviewWnd : public QWidget
{
    Q_OBJECT
  public:
    CScreensaverPreviewWnd();
    // Ends the preview process (OnDestroy).
    ~CScreensaverPreviewWnd() override;

    // Places this black window over the frame's client area and starts the
    // screensaver at `path` with "/p <frame's window id>". False when the
    // window could not be placed (no frame): then nothing is started. True
    // otherwise, whether or not the process could be started.
    bool StartScreensaver(QWidget* frame, const QString& path);

    // The running preview process (invalid when none was started).
    ProcessId Process() const { return processInfo; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Puts the frame's window above its siblings' windows on the display.
    static void RaiseFrame(QWidget* frame);

    // Asks the preview process's windows to close and ends it, without
    // making the user-interface thread wait for it.
    void OnDestroy();

    std::shared_ptr<IProcessStarter> m_starter;
    ProcessId processInfo;
    QPointer<QWidget> m_frame;
    // The window that a program of the desktop's collection draws into.
    std::unique_ptr<CForeignWindowPreview> m_systemWindow;
};
