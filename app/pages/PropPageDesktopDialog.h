// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CEngineState;
class CMonitorsViewCtrl;

// The Desktop tab of the main window (template 1010): a picture of the
// monitors with the current wallpaper, the Next wallpaper button and a status
// line that says when the desktop shows another wallpaper. The view makes it
// when the tab is chosen and drops it when the tab changes or the window
// hides; making it anew refreshes it. User-interface thread only.
class CPropPageDesktopDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // state: the monitor table and wallpaper manager it shows and changes.
    explicit CPropPageDesktopDialog(CEngineState& state, QWidget* parent = nullptr);

    // The wallpaper worker began: Next wallpaper waits for its end.
    void OnWallpaperUpdateStarted();
    // The worker ended: the picture shows the new wallpaper (or the status
    // says the desktop shows another one) and Next wallpaper is usable again.
    void OnWallpaperUpdateFinished();

    CMonitorsViewCtrl* Preview() const { return m_pPreview; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCommand(int id) override;
    // Enter and Escape never close the page.
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;

  private:
    CEngineState& m_state;
    void OnBnClickedNextWallpaper();
    void OnSize();
    // Takes the picture's size from the hidden frame that follows the page.
    void UpdateDrawingRect();
    // Sets the monitors and draws them, with the wallpaper when the desktop
    // shows ours and no worker is composing it right now.
    void ShowMonitors();
    // The note under the picture: that the desktop shows another program's
    // wallpaper, or nothing while it shows ours.
    void ShowManagedStatus(bool managed);
    bool UpdateWorkerRunning() const;

    CPZWndResizer m_resizer;
    CMonitorsViewCtrl* m_pPreview = nullptr;
    QString m_statusText;
    bool m_bInitialized = false;
};
