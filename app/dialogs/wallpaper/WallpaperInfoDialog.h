// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>

#include "engine/desktop/MonitorInfo.h"
#include "platform/ui/ResourceDialog.h"

class CEngineState;
class CMainFrame;
class QMenu;

// "Wallpaper information" (dialog 1022): whether the information text is
// written on the wallpaper, the text with its variables, font, size,
// alignment, the monitor that carries it, an optional translucent bar with
// its opacity and colour, and the vertical position. A live preview draws
// the text as typed over a sample gradient. Apply stores every value and
// composes and sets the desktop wallpaper at once; OK does the same and
// closes; Cancel closes (what Apply stored stays).
class CWallpaperInfoDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // The preview request the dialog queues to itself (handled after the
    // event that caused it).
    static constexpr int UWM_UPDATE_INFO_PREVIEW = 0x0400 + 108;

    // frame: whose update worker Apply waits for before it composes (by
    // default the program's main window, when there is one).
    // state: the monitor table and wallpaper manager it works on.
    explicit CWallpaperInfoDialog(CEngineState& state, QWidget* parent = nullptr, CMainFrame* frame = nullptr);
    ~CWallpaperInfoDialog() override;

    QString GetSelectedFontName() const;
    int GetSelectedFontSize() const;
    // The variables menu (first popup of menu 106).
    QMenu* VariablesMenu() const { return m_menu; }
    // How many previews were drawn so far.
    int PreviewCount() const { return m_previewCount; }

    // Stores the values and renders the wallpaper; false (nothing stored)
    // when a value is invalid.
    bool OnBnClickedApply();

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;
    void OnCommand(int id) override;

  private:
    void OnShowOptionChanged();
    void OnControlChanged();
    void OnEnChangeInfoText();
    // Reads back and checks one control only (the one the user changed), so
    // that a change shows at most its own validation message and an invalid
    // value elsewhere neither speaks up nor takes the focus.
    bool UpdateControl(int id);
    void OnBnClickedAddWallpaperInformation(int commandId);
    void OnBnClickedReset();
    void OnUpdatePreview();
    void PostPreviewRequest();
    void UpdateControlStates();
    void RenderPreview();

    CEngineState& m_state;
    CMainFrame* m_frame;
    QList<CMonitorInfo> m_monitors;
    QMenu* m_menu = nullptr;
    int m_show = 0;
    QString m_text;
    int m_opacity = 0;
    // The one control DoDataExchange moves (0: all of them).
    int m_onlyControl = 0;
    int m_previewCount = 0;
};
