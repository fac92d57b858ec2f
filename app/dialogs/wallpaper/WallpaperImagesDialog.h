// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "app/dialogs/wallpaper/ThemeListEditDialog.h"

class CEngineState;
class CMainFrame;
class CommandRouter;
class CommandUI;
class PreviewPicture;

// The "Wallpaper images" dialog: which image folders and image files a
// wallpaper theme list shows, in which order they are listed, and the order in
// which the wallpaper manager cycles through the images. Any list can be
// edited (a combo chooses it); the dialog works on its own copy of the list
// and writes every change to the list's files at once - there is no OK and no
// undo. It also previews the selected image and can make a selected image file
// the next wallpaper ("Set as wallpaper").
//
// When a change went to the wallpaper manager's active list,
// ActiveListEdited() is true afterwards and the opener has the manager load
// the list again (RunWallpaperImagesDialog does all of that).
//
// User-interface thread only.
class CWallpaperImagesDialog : public CThemeListEditDialog
{
    Q_OBJECT
  public:
    // frame: the main window whose update worker "Set as wallpaper" waits for
    // and which is asked for the next wallpaper; null: the application's main
    // frame when there is one.
    explicit CWallpaperImagesDialog(CEngineState& state, QWidget* parent = nullptr, CMainFrame* frame = nullptr);
    ~CWallpaperImagesDialog() override;

    // Ends the dialog; its copy of the list and its preview go with it.
    void done(int result) override;

  protected:
    bool OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int EntryCount() const override;
    void FillRow(int row) override;
    bool SaveEntries() override;
    void RemoveEntries(const QList<int>& rows) override;
    void MoveEntry(int row, int direction) override;
    void ShowSelectedEntry() override { ShowSelectionPreview(); }
    // The rows that stay selected are not previewed.
    void AfterEntriesRemoved() override { ShowImagePreview(QString()); }
    void AfterThemeListLoaded() override { SelectOrderItem(); }
    void FitColumnsToList() override;

    void OnBnClickedAdd() override;
    void AddImageFolder();
    void AddImageFiles();
    void OnSetAsWallpaper();
    void OnUpdateDeleteItems(CommandUI& ui) const;
    void OnUpdateSetAsWallpaper(CommandUI& ui) const;
    void OnCbnSelchangeOrder();
    void OnContextMenu(const QPoint& screenPoint);

    void SelectOrderItem();
    void ShowSelectionPreview();
    void ShowImagePreview(const QString& path);
    void ClearPreview();
    CMainFrame* Frame() const;

    CMainFrame* m_frame = nullptr;
    CommandRouter* m_commands = nullptr;

    QComboBox* m_orderCombo = nullptr;
    PreviewPicture* m_preview = nullptr;
};

// The Wallpapers page's "Add/Remove images" hook: runs the dialog modally over
// parent and tells whether it saved a change to the wallpaper manager's
// active list (the page then has the manager load the list again).
bool RunWallpaperImagesDialog(CEngineState& state, QWidget* parent);
