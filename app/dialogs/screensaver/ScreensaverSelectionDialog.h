// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QString>

#include "app/controls/ScreensaverPreviewHost.h"
#include "engine/screensavers/ScreensaverPath.h"
#include "engine/screensavers/ScreensaverThemeList.h"
#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CScreensaverManager;
class QComboBox;
class ReportListView;

// Where the user decides which installed screensavers take part in a
// screensaver theme list (dialog 1013, "Screensaver selection"): one row per
// installed screensaver, checked when it takes part in the list chosen in
// the combo box. Every change of a check box rewrites that list's file at
// once. The row last changed or selected is previewed live in the monitor
// picture, and "Settings..." and "Preview" start that screensaver's own
// settings and a full-screen test. The dialog edits any list; it never
// changes which list is active.
//
// Run modally by the Screensavers page's "Add/Remove screensavers" button.
// User-interface thread only.
class CScreensaverSelectionDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CScreensaverSelectionDialog(CScreensaverManager& screensavers, QWidget* parent = nullptr);
    ~CScreensaverSelectionDialog() override;

    // The text of the theme-list combo's selected item (empty when none).
    QString GetSelectedThemeListName() const;
    // The selected rows, in order.
    QList<int> GetSelectedItems() const;
    // The row whose screensaver is previewed and which the buttons act on
    // (-1: none).
    int PreviewIndex() const { return m_previewIndex; }
    // The running embedded preview (null: none).
    CScreensaverPreviewWnd* PreviewWindow() const { return m_preview.Window(); }
    const CScreensaverPathArray& InstalledScreensavers() const { return m_installed; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCommand(int id) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnCbnSelchangeThemeList();
    void OnLvnItemchangedScreensaverList(int row, int subItem);
    void OnNMClickScreensaverList();
    void OnBnClickedSettings();
    void OnBnClickedPreview();
    void OnDestroy();

    void FillThemeListCombo();
    void FillScreensaverList();
    void UpdateControlStates();
    void CollectCheckedScreensavers();
    void SaveThemeList();
    void StartPreview();
    // The screensaver of the previewed row (empty: none).
    QString PreviewedPath() const;

    CPZWndResizer m_resizer;
    QComboBox* m_themeListCombo = nullptr;
    ReportListView* m_screensaverList = nullptr;
    QWidget* m_previewFrame = nullptr;
    QWidget* m_monitorPicture = nullptr;

    bool m_initialized = false;
    bool m_filling = false;
    bool m_destroyed = false;
    CScreensaverManager& m_screensavers;
    CScreensaverThemeList m_themeList;
    CScreensaverPathArray m_installed;
    int m_previewIndex = -1;
    CScreensaverPreviewHost m_preview;
};
