// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>

#include "engine/desktop/MonitorInfo.h"
#include "platform/image/Image.h"
#include "platform/ui/PreviewPicture.h"

// A picture of the monitor arrangement, scaled into the control, each
// monitor showing its part of a wallpaper canvas (or black without one) and
// framed in grey; the part of the virtual desktop that no monitor covers
// stays dark grey. The Desktop page shows the current wallpaper with it, the
// layout dialog its own preview canvas. User-interface thread only.
class CMonitorsViewCtrl : public PreviewPicture
{
    Q_OBJECT
  public:
    explicit CMonitorsViewCtrl(QWidget* parent = nullptr);

    // Copies the monitors and keeps the image (not owned; null draws the
    // monitors black), then computes the layout.
    void SetMonitors(const QList<CMonitorInfo>& monitors, const CxImage* wallpaper);
    // Changes only the image the next render reads.
    void SetWallpaperImage(const CxImage* wallpaper) { m_pWallpaper = wallpaper; }
    // The size of the picture (its left and top are 0).
    void SetDrawingRect(const EdgeRect& rect) { m_rcDrawing = rect; }

    // Where the virtual desktop lands in the picture and each monitor's
    // rectangle within it, from the drawing rectangle.
    void ComputeLayout();
    // Draws the picture and shows it.
    void RenderPreview();

    const EdgeRect& LayoutArea() const { return m_rcLayout; }
    const EdgeRect& DesktopRect() const { return m_rcDesktop; }
    const EdgeRect& DrawingRect() const { return m_rcDrawing; }
    // Monitor rectangles relative to the desktop rectangle, in picture pixels.
    const QList<EdgeRect>& ScaledMonitors() const { return m_scaledMonitors; }
    // The picture last rendered (top row first).
    const QImage& RenderedImage() const { return m_rendered; }

  private:
    const CxImage* m_pWallpaper = nullptr;
    EdgeRect m_rcLayout;
    EdgeRect m_rcDesktop;
    EdgeRect m_rcDrawing{0, 0, 1, 1};
    QList<EdgeRect> m_scaledMonitors;
    QList<CMonitorInfo> m_monitors;
    QImage m_rendered;
};
