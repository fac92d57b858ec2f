// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPointer>
#include <QString>

#include "app/controls/ScreensaverPreviewHost.h"
#include "engine/screensavers/ScreensaverPath.h"
#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CMainFrame;
class CScreensaverManager;
class MenuButton;
class QComboBox;
class QMenu;

// The page of the main window's "Screensavers" tab (dialog 1011), the hub of
// the screensaver side:
// - the screensaver theme lists, the selected one being the active list (the
//   one the screensaver starter picks from), with how many installed
//   screensavers take part in it;
// - a menu button that adds, deletes and renames lists and opens the frame's
//   management dialog, and "Add/Remove screensavers" for the selection
//   dialog;
// - the system screensaver: the product's own Orvela.scr of the Windows
//   folder (theme-list mode), or one installed screensaver chosen by hand, or
//   none; a screensaver chosen by hand is previewed live in a small monitor
//   picture, and "Parameters..." and "Preview" start its own settings and a
//   full-screen test;
// - the idle time before the screensaver starts, in minutes.
// Everything is stored the moment it changes; there is no OK button.
//
// The main view makes the page as a child widget when its tab is selected
// and deletes it to drop or refresh it:
//     new CPropPageScreensaversDialog(state.Screensavers(), parent)
// The main frame is found from the page's window (or given). User-interface
// thread only.
class CPropPageScreensaversDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CPropPageScreensaversDialog(CScreensaverManager& screensavers, QWidget* parent = nullptr,
                                         CMainFrame* frame = nullptr);
    ~CPropPageScreensaversDialog() override;

    // The text of the theme-list combo's selected item (empty when none).
    QString GetSelectedThemeListName() const;
    // The path of the screensaver chosen by hand; empty for "(None)".
    QString GetSelectedScreensaverPath() const;
    // The running embedded preview (null: none).
    CScreensaverPreviewWnd* PreviewWindow() const { return m_preview.Window(); }
    // The theme-list menu of the menu button.
    QMenu* ThemeListMenu() const { return m_themeListMenu; }
    const CScreensaverPathArray& InstalledScreensavers() const { return m_installed; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Enter and Escape never end the page.
    void OnOK() override {}
    void OnCancel() override {}
    void OnCommand(int id) override;

  private:
    void OnCbnSelchangeThemeList();
    void OnBnClickedThemeListMenu(int command);
    void OnBnClickedAddRemoveScreensavers();
    void OnBnClickedUseOrvelaScreensaver();
    void OnBnClickedSelectManually();
    void OnBnClickedParameters();
    void OnBnClickedPreview();
    void OnEnChangeWaitMinutes();
    void OnDestroy();

    void FillThemeListCombo();
    void UpdateControlStates();
    void ApplyMenuRule();
    void UpdateCountText();
    void StartPreview();
    void AddThemeList();
    void DeleteThemeList();
    void RenameThemeList();
    void StoreTimeOut(int minutes);
    bool OwnModeChecked() const;
    bool ManualModeChecked() const;
    CMainFrame* Frame();

    CScreensaverManager& m_screensavers;
    QPointer<CMainFrame> m_frame;
    bool m_initialized = false;
    bool m_destroyed = false;
    CPZWndResizer m_resizer;
    CScreensaverPathArray m_installed;
    CScreensaverPreviewHost m_preview;
    QMenu* m_themeListMenu = nullptr;
    int m_waitMinutes = 0;
    QString m_countText;

    QComboBox* m_themeListCombo = nullptr;
    MenuButton* m_themeListButton = nullptr;
    QComboBox* m_screensaverCombo = nullptr;
    QWidget* m_monitorPicture = nullptr;
    QWidget* m_previewFrame = nullptr;
};
