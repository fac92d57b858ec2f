// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/controls/ScreensaverPreviewWnd.h"

// The screensaver preview of a monitor picture, as the Screensavers page and
// the screensaver selection dialog both show it: the frame laid over the
// picture's screen, the live preview of one screensaver inside it (one at a
// time), and the screensaver's own settings and full-screen test that the
// buttons beside it start. The owner stops it (Stop) before its controls go.
// User-interface thread only.
class CScreensaverPreviewHost
{
  public:
    CScreensaverPreviewHost() = default;
    ~CScreensaverPreviewHost();
    CScreensaverPreviewHost(const CScreensaverPreviewHost&) = delete;
    CScreensaverPreviewHost& operator=(const CScreensaverPreviewHost&) = delete;

    // The monitor picture and the frame that shows the preview; puts the
    // frame where the picture's screen lies.
    void Attach(QWidget* monitorPicture, QWidget* frame);

    // Previews the screensaver at `path` in the frame, in place of the one
    // previewed before; an empty path only stops that one.
    void Start(const QString& path);

    // Ends the running preview (if any) and repaints what it covered.
    void Stop();

    // The screensaver's own settings ("/c <owner's window id>"), owned by
    // `owner`; the preview goes on running beside them. A program of the
    // desktop's collection has none: a notice says so.
    static void ShowSettings(const QString& path, QWidget* owner);

    // The full-screen test ("/s"; a program of the desktop's collection full
    // screen until input ends it), which replaces the embedded preview: that
    // stays stopped until the next Start. Not waited for.
    void Test(const QString& path);

    // The running embedded preview (null: none).
    CScreensaverPreviewWnd* Window() const { return m_preview; }

  private:
    QPointer<QWidget> m_monitorPicture;
    QPointer<QWidget> m_frame;
    QPointer<CScreensaverPreviewWnd> m_preview;
};
