// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/pages/PropPageDesktopDialog.h"

#include <QPushButton>

#include "OrvelaResourceIds.h"
#include "app/controls/MonitorsViewCtrl.h"
#include "app/frame/MainFrame.h"
#include "app/pages/OrvelaView.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DataExchange.h"

CPropPageDesktopDialog::CPropPageDesktopDialog(CEngineState& state, QWidget* parent)
    : ResourceDialog(IDD_DESKTOP_PAGE, parent), m_state(state)
{
    setWindowFlags(Qt::Widget);
    // The view sizes the page to its tab's display area.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pPreview = SubclassItem(IDC_MONITORS_PREVIEW, new CMonitorsViewCtrl(this));
}

bool CPropPageDesktopDialog::UpdateWorkerRunning() const
{
    const CMainFrame* frame = FindMainFrame(this);
    return frame && frame->IsWallpaperUpdateRunning();
}

void CPropPageDesktopDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_STATUS_TEXT, m_statusText);
}

bool CPropPageDesktopDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    m_resizer.Init(this);
    m_resizer.AddControl(IDC_MONITORS_AREA, kResizeFixed, kResizeBottomRight);
    m_resizer.AddControl(IDC_DESKTOP_GROUP, kResizeBottom, kResizeBottomRight);
    m_resizer.AddControl(IDC_NEXT_WALLPAPER, kResizeBottom, kResizeBottom);
    m_resizer.AddControl(IDC_STATUS_TEXT, kResizeBottom, kResizeBottomRight);
    UpdateDrawingRect();
    ShowMonitors();
    m_bInitialized = true;
    return true;
}

void CPropPageDesktopDialog::ShowMonitors()
{
    const bool managed = IsDesktopWallpaperManaged();
    ShowManagedStatus(managed);
    // The canvas is the worker's while it composes: the monitors are drawn
    // without it until the worker's end message.
    m_pPreview->SetMonitors(m_state.Monitors().GetMonitors(),
                            managed && !UpdateWorkerRunning() ? &m_state.Wallpapers().GetCanvas() : nullptr);
    m_pPreview->RenderPreview();
    m_pPreview->update();
}

void CPropPageDesktopDialog::ShowManagedStatus(bool managed)
{
    Item(IDC_STATUS_TEXT)->setEnabled(!managed);
    m_statusText = managed ? QString() : LoadResString(IDS_WALLPAPER_NOT_MANAGED);
    UpdateData(false);
}

void CPropPageDesktopDialog::UpdateDrawingRect()
{
    const QWidget* frame = Item(IDC_MONITORS_AREA);
    m_pPreview->move(frame->pos());
    m_pPreview->SetDrawingRect(EdgeRect{0, 0, frame->width(), frame->height()});
}

void CPropPageDesktopDialog::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    OnSize();
}

void CPropPageDesktopDialog::OnSize()
{
    if (!m_bInitialized)
        return;
    m_resizer.OnSize(width(), height());
    UpdateDrawingRect();
    if (UpdateWorkerRunning())
        m_pPreview->SetWallpaperImage(nullptr);
    m_pPreview->ComputeLayout();
    m_pPreview->RenderPreview();
    m_pPreview->update();
}

void CPropPageDesktopDialog::OnWallpaperUpdateStarted()
{
    Item(IDC_NEXT_WALLPAPER)->setEnabled(false);
}

void CPropPageDesktopDialog::OnWallpaperUpdateFinished()
{
    const bool managed = IsDesktopWallpaperManaged();
    // The first change (after the first-run wizard) takes the desktop over:
    // the note that it was not managed goes.
    ShowManagedStatus(managed);
    if (managed) {
        // A changed monitor arrangement is picked up here.
        m_pPreview->SetMonitors(m_state.Monitors().GetMonitors(), &m_state.Wallpapers().GetCanvas());
        m_pPreview->RenderPreview();
        m_pPreview->update();
    }
    Item(IDC_NEXT_WALLPAPER)->setEnabled(true);
}

void CPropPageDesktopDialog::OnCommand(int id)
{
    if (id == IDC_NEXT_WALLPAPER)
        OnBnClickedNextWallpaper();
}

void CPropPageDesktopDialog::OnBnClickedNextWallpaper()
{
    // The frame takes the command when the user's click is done; the button
    // is disabled only when the worker announces its start.
    if (CMainFrame* frame = FindMainFrame(this))
        frame->Router().PostCommand(ID_NEXT_WALLPAPER);
}
