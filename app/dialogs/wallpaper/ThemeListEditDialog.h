// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <span>

#include <QList>
#include <QSize>
#include <QString>

#include "engine/themelists/WallpaperThemeList.h"
#include "lib/ui/PZFont.h"
#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CEngineState;
class MenuButton;
class QComboBox;
class QMenu;
class QPushButton;
class ReportListView;

// The part the wallpaper images and effects dialogs share: a combo that
// chooses a wallpaper theme list, the dialog's own copy of that list, a list
// view of its entries with Add (a menu button), Delete, Move up and Move down,
// and the rule that every change is written to the list's files at once -
// there is no OK and no undo. A change that went to the wallpaper manager's
// active list sets ActiveListEdited(), so that the opener has the manager
// load the list again.
//
// The base handles Delete, Move up and Move down (buttons and the Delete
// key), the anchors those controls share, and the set-up that shows the
// first list. A dialog built on it says how many entries there are, how a
// row shows one, how entries are removed and moved in its list, how they are
// saved, and what shows the selected entry beside the list.
//
// User-interface thread only.
class CThemeListEditDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // The controls every such dialog has (besides Help and Cancel).
    struct ListControls
    {
        int themeList;
        int entryList;
        int add;
        int remove;
        int moveUp;
        int moveDown;
    };

    ~CThemeListEditDialog() override;

    // A change was saved to the list that is the wallpaper manager's active
    // list; stays set until the dialog ends.
    bool ActiveListEdited() const { return m_bActiveListEdited; }
    // The copy of the list being edited (emptied when the dialog ends).
    const CWallpaperThemeList& EditedList() const { return m_editedList; }

    // The text of the selected theme list, empty when none.
    QString GetSelectedThemeListName() const;
    // The selected rows, ascending.
    QList<int> GetSelectedItems() const;

    // Ends the dialog; its copy of the list goes with it.
    void done(int result) override;

  protected:
    // state: whose wallpaper manager holds the active list.
    CThemeListEditDialog(CEngineState& state, int idd, const ListControls& controls, QWidget* parent);

    // The number of entries of the edited list the rows show.
    virtual int EntryCount() const = 0;
    // Shows entry `row` of the edited list in that row.
    virtual void FillRow(int row) = 0;
    // Writes the entries to the selected list's file; false when that failed.
    virtual bool SaveEntries() = 0;
    // Takes the entries at `rows` (ascending) out of the edited list.
    virtual void RemoveEntries(const QList<int>& rows) = 0;
    // Moves entry `row` of the edited list one place by `direction` (-1 up,
    // +1 down); the bounds are checked. The base then selects it at its new
    // row, saves and shows it.
    virtual void MoveEntry(int row, int direction) = 0;
    // Shows the selected entry beside the list (a preview, a value).
    virtual void ShowSelectedEntry() {}
    // After Delete removed entries and the rows followed.
    virtual void AfterEntriesRemoved() {}
    // After another theme list was loaded, before the controls follow.
    virtual void AfterThemeListLoaded() {}
    // Fits the list view's columns to its width.
    virtual void FitColumnsToList() = 0;
    // Enables Delete, Move up and Move down for the selection.
    virtual void UpdateControlStates();

    // How a control follows the dialog's edges (CPZWndResizer's modes).
    struct ControlAnchor
    {
        int id;
        int topLeftMode;
        int bottomRightMode;
    };

    // The anchors of the list, its buttons, Help and Cancel, then the
    // dialog's own; the Add menu from a menu resource on the Add button, the
    // group boxes' bold titles, and the dialog's template size as its
    // minimum size.
    void InitListControls(int addMenuId, std::span<const ControlAnchor> ownAnchors);
    // The end of OnInitDialog: loads the selected theme list and shows it,
    // and lets the selection notifications through from then on.
    void ShowFirstThemeList();
    // Fills the theme-list combo and loads the selected list.
    void LoadThemeLists();
    void LoadSelectedThemeList();
    // Brings the rows in line with the edited list; existing rows are
    // reused, so those that remain keep their selection.
    void FillList();
    // Saves, refreshes the rows and controls, and notes a change of the
    // active list.
    void AfterEntriesChanged();
    void MarkIfActiveThemeList();
    // "The wallpaper theme list could not be saved."
    void ReportSaveFailure();

    void OnBnClickedDelete();
    // The Add button was pressed and its menu closed.
    virtual void OnBnClickedAdd() = 0;

    // Delete, Move up and Move down; the rest goes to the dialog shell.
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The client width of a list view: inside its frame, without a shown
    // vertical scroll bar.
    static int ListClientWidth(const ReportListView* list);

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): the two list editors built on this dialog work on its
    // controls and edited list
    CPZWndResizer m_resizer;
    QSize m_minimumSize;
    bool m_bInitialized = false;
    bool m_bFilling = false;
    bool m_bActiveListEdited = false;
    CWallpaperThemeList m_editedList;
    CPZFont m_boldFont;
    QMenu* m_addMenu = nullptr;

    QComboBox* m_themeListCombo = nullptr;
    ReportListView* m_entryList = nullptr;
    MenuButton* m_addButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;

    CEngineState& m_state;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

  private:
    const ListControls m_controls;

    void OnCbnSelchangeThemeList();
    void OnListSelectionChanged();
    void MoveSelected(int direction);
};
