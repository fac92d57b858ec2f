// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "engine/compose/DesktopWallpaperObject.h"
#include "platform/ui/ResourceDialog.h"

class CEngineState;
class CMainFrame;
class CMonitorsViewCtrl;

// "Wallpaper layout" (dialog 1023): the update style, the multi-monitor
// layout, the image's position, how empty space is filled and its custom
// colour. A live preview composes the sample picture
// <install>/Images/WallpaperPreview.jpg with the current choices on the
// dialog's own compositor (never the wallpaper manager's) and shows it on a
// scaled picture of the user's monitors. OK stores the five settings (and,
// for Collage, empties the wallpaper history); Cancel stores nothing.
class CWallpaperLayoutDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // frame: whose update worker OK waits for before it touches the
    // wallpaper manager (by default the program's main window, when there
    // is one).
    // state: the monitor table and wallpaper manager it works on.
    explicit CWallpaperLayoutDialog(CEngineState& state, QWidget* parent = nullptr, CMainFrame* frame = nullptr);
    ~CWallpaperLayoutDialog() override;

    // The stored value of the current row of the style and fill lists.
    int GetSelectedUpdateStyle() const;
    int GetSelectedEmptySpaceFill() const;
    int GetSelectedMultiScreenLayout() const;
    int GetSelectedPosition() const;

    // The composed preview canvas (the virtual desktop).
    const CxImage& PreviewCanvas() const { return m_preview.GetCanvas(); }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void OnCbnSelchangeUpdateStyle();
    void OnCbnSelchangeMultiScreenLayout();
    void OnCbnSelchangePosition();
    void OnCbnSelchangeEmptySpaceFill();
    void OnBnClickedCustomColor();
    void RefreshPreview();
    void UpdateControlStates();
    // The monitor picture: the preview canvas on each scaled monitor.
    void SetUpMonitorView();

    CEngineState& m_state;
    CMainFrame* m_frame;
    CDesktopWallpaperObject m_preview;
    int m_style = 1;
    int m_layout = 1;
    int m_position = 1;
    int m_fill = 1;
    ColorRef m_customColor = 0;
    CMonitorsViewCtrl* m_monitorView = nullptr;
};
