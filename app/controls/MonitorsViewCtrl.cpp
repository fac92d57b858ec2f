// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/controls/MonitorsViewCtrl.h"

#include <cmath>
#include <cstring>

#include <QApplication>

#include "engine/desktop/DesktopInfo.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Picture coordinate of a desktop coordinate: rounded, halves away from zero.
int Scale(int value, float scale)
{
    return int(std::lround(float(value) * scale));
}

} // namespace

CMonitorsViewCtrl::CMonitorsViewCtrl(QWidget* parent) : PreviewPicture(parent) {}

void CMonitorsViewCtrl::SetMonitors(const QList<CMonitorInfo>& monitors, const CxImage* wallpaper)
{
    CopyMonitorInfos(m_monitors, monitors);
    m_pWallpaper = wallpaper;
    ComputeLayout();
}

void CMonitorsViewCtrl::ComputeLayout()
{
    // The canvas's corner: the smallest left and top, but never right of or
    // below (0, 0), as the monitor table counts it (VirtualDesktopRect), so
    // that each monitor shows the part of the wallpaper it shows on screen.
    int minX = 0;
    int minY = 0;
    for (const CMonitorInfo& monitor : std::as_const(m_monitors)) {
        minX = std::min(minX, monitor.GetMonitorRect().left);
        minY = std::min(minY, monitor.GetMonitorRect().top);
    }

    m_rcLayout = EdgeRect{m_rcDrawing.left + 8, m_rcDrawing.top + 8, m_rcDrawing.right - 8, m_rcDrawing.bottom - 8};
    const QSize virtualSize = GetVirtualScreenSize();
    EdgeRect fitted;
    FitRectKeepAspect(fitted, m_rcLayout, EdgeRect{0, 0, virtualSize.width(), virtualSize.height()});
    const int dx = (m_rcLayout.Width() - fitted.Width()) / 2;
    const int dy = (m_rcLayout.Height() - fitted.Height()) / 2;
    m_rcDesktop = EdgeRect{fitted.left + dx, fitted.top + dy, fitted.right + dx, fitted.bottom + dy};

    m_scaledMonitors.clear();
    // Without a virtual desktop there is nothing to scale into the picture.
    if (virtualSize.height() <= 0 || virtualSize.width() <= 0)
        return;
    const float scale = float(m_rcDesktop.Height()) / float(virtualSize.height());
    for (const CMonitorInfo& monitor : std::as_const(m_monitors)) {
        const EdgeRect& r = monitor.GetMonitorRect();
        m_scaledMonitors.append(EdgeRect{Scale(r.left - minX, scale), Scale(r.top - minY, scale),
                                         Scale(r.right - minX, scale), Scale(r.bottom - minY, scale)});
    }
}

void CMonitorsViewCtrl::RenderPreview()
{
    const CWaitCursor wait;
    const int width = std::max(1, m_rcDrawing.Width());
    const int height = std::max(1, m_rcDrawing.Height());
    CxImage picture;
    if (!picture.Create(width, height))
        return;
    picture.FloodFillImage(0, 0, MakeRgbQuad(64, 64, 64));

    const int deskWidth = m_rcDesktop.Width();
    const int deskHeight = m_rcDesktop.Height();
    CxImage wallpaper;
    if (m_pWallpaper && m_pWallpaper->IsImageValid()) {
        wallpaper = *m_pWallpaper;
    } else {
        wallpaper.Create(10, 10);
        wallpaper.FloodFillImage(0, 0, MakeRgbQuad(0, 0, 0));
    }
    if (deskWidth > 0 && deskHeight > 0 && wallpaper.ResampleImage(deskWidth, deskHeight, 1)) {
        // Blocks are placed counting rows from the top; the image counts
        // them from the bottom.
        for (const EdgeRect& m : std::as_const(m_scaledMonitors)) {
            const int hm = std::abs(m.bottom - m.top);
            const int sourceBottom = deskHeight - m.top - hm;
            const int x = m_rcDesktop.left + m.left;
            const int y = height - (m_rcDesktop.top + m.top) - hm;
            CopyImageRect(EdgeRect{m.left, sourceBottom + hm, m.right, sourceBottom}, picture, wallpaper, x, y);
            DrawGreyFrame(picture, x, x + (m.right - m.left), y, y + hm);
        }
    }

    m_rendered = picture.MakeImageBitmap();
    SetPicture(m_rendered);
    resize(m_rendered.size());
}
