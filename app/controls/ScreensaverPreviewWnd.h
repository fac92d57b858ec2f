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
// The Screensavers page and the screensaver selection dialog own one at a
// time (made with new, started, and deleted to stop the preview).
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

    // Puts the preview frame where the screen of the monitor picture lies
    // (11, 15 pixels into the picture, 152 x 112 pixels); the picture takes
    // the size of its bitmap, as a bitmap static does.
    static void PlacePreviewFrame(QWidget* monitorPicture, QWidget* frame);

    // Starts the screensaver's own settings ("/c <owner's window id>") or a
    // full-screen test ("/s"). Neither is waited for (a background thread
    // collects it when it ends) and a failed start is not reported: false.
    // A program of the desktop's collection has no settings: a notice says
    // so; its test runs full screen until input ends it.
    static bool StartSettings(const QString& path, QWidget* owner);
    static bool StartTest(const QString& path);

    // Ends the preview held in `preview` (if any), clears it, and repaints
    // the frame and the monitor picture it covered.
    static void StopPreview(CScreensaverPreviewWnd*& preview, QWidget* frame, QWidget* monitorPicture);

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
