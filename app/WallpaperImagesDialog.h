// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include "engine/WallpaperThemeList.h"
#include "lib/ui/PZFont.h"
#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CMainFrame;
class CommandRouter;
class CommandUI;
class MenuButton;
class PreviewPicture;
class QComboBox;
class QMenu;
class QPushButton;
class ReportListView;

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
class CWallpaperImagesDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    static constexpr int IDD = 1021;

    // frame: the main window whose update worker "Set as wallpaper" waits for
    // and which is asked for the next wallpaper; null: the application's main
    // frame when there is one.
    explicit CWallpaperImagesDialog(QWidget* parent = nullptr, CMainFrame* frame = nullptr);
    ~CWallpaperImagesDialog() override;

    // A change was saved to the list that is the wallpaper manager's active
    // list; stays set until the dialog ends.
    bool ActiveListEdited() const { return m_bActiveListEdited; }
    // The copy of the list being edited (emptied when the dialog ends).
    const CWallpaperThemeList& EditedList() const { return m_editedList; }

    // The text of the selected theme list, empty when none.
    QString GetSelectedThemeListName() const;
    // The selected rows, ascending.
    QList<int> GetSelectedItems() const;

    // Ends the dialog; its copy of the list and its preview go with it.
    void done(int result) override;

  protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // How the preview follows a change of the entries.
    enum class PreviewAfter
    {
        Unchanged,
        Cleared,
        Selection, // the single selected row, or nothing
    };

    void OnCbnSelchangeThemeList();
    void OnBnClickedAdd();
    void AddImageFolder();
    void AddImageFiles();
    void OnBnClickedDelete();
    void OnSetAsWallpaper();
    void OnUpdateDeleteItems(CommandUI& ui) const;
    void OnUpdateSetAsWallpaper(CommandUI& ui) const;
    void OnBnClickedMoveUp() { MoveSelected(-1); }
    void OnBnClickedMoveDown() { MoveSelected(+1); }
    void OnCbnSelchangeOrder();
    void OnLvnItemchangedImageList();
    void OnContextMenu(const QPoint& screenPoint);

    void FillThemeListCombo();
    void LoadSelectedThemeList();
    void SelectOrderItem();
    void FillImageList();
    void UpdateControlStates();
    void SaveWallpaperPaths();
    void MarkIfActiveThemeList();
    void AfterEntriesChanged(PreviewAfter preview);
    void ShowSelectionPreview();
    void ShowImagePreview(const QString& path);
    void ClearPreview();
    void MoveSelected(int direction);
    void ReportSaveFailure();
    void FitColumnToList();
    CMainFrame* Frame() const;

    CMainFrame* m_frame = nullptr;
    CPZWndResizer m_resizer;
    QSize m_minimumSize;
    bool m_bInitialized = false;
    bool m_bFilling = false;
    bool m_bActiveListEdited = false;
    CWallpaperThemeList m_editedList;
    CPZFont m_boldFont;
    QMenu* m_addMenu = nullptr;
    CommandRouter* m_commands = nullptr;

    QComboBox* m_themeListCombo = nullptr;
    ReportListView* m_imageList = nullptr;
    MenuButton* m_addButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QComboBox* m_orderCombo = nullptr;
    PreviewPicture* m_preview = nullptr;
};

// The Wallpapers page's "Add/Remove images" hook: runs the dialog modally over
// parent and tells whether it saved a change to the wallpaper manager's
// active list (the page then has the manager load the list again).
bool RunWallpaperImagesDialog(QWidget* parent);

// Shared by the images and effects dialogs.

// Fills a theme-list combo with the wallpaper theme lists, sorted without
// regard to case as a sorted combo keeps them, then selects the first name
// that begins with the active list's name (any case), else the first item.
// Fires no change signal.
void FillWallpaperThemeListCombo(QComboBox* combo);
// The application's main frame, null when there is none.
CMainFrame* FindWallpaperDialogsFrame();
// "The wallpaper theme list could not be saved." with the caption "Error".
void ReportWallpaperThemeListNotSaved(QWidget* owner);
// The first popup of a menu resource as a menu whose items only report their
// command id (action data), as a menu button's menu does; null when missing.
QMenu* BuildWallpaperDialogMenu(int menuId, QWidget* parent);
