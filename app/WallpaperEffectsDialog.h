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

class MenuButton;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class ReportListView;
class UpDownControl;

// The "Wallpaper effects" dialog: which of the image effects a wallpaper theme
// list applies after placing an image, in which order, and with which
// probability in percent. The same effect may be listed several times. Any
// list can be edited (a combo chooses it); the dialog works on its own copy
// and writes the list's Effects.xml after every change - there is no OK and
// no undo.
//
// When a change went to the wallpaper manager's active list,
// ActiveListEdited() is true afterwards and the opener has the manager load
// the list again (RunWallpaperEffectsDialog does all of that). The dialog
// itself only reads the manager's active list name.
//
// User-interface thread only.
class CWallpaperEffectsDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    static constexpr int IDD = 1020;

    explicit CWallpaperEffectsDialog(QWidget* parent = nullptr);
    ~CWallpaperEffectsDialog() override;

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
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnCbnSelchangeThemeList();
    void OnBnClickedAdd();
    void OnBnClickedDelete();
    void OnBnClickedMoveUp() { MoveSelected(-1); }
    void OnBnClickedMoveDown() { MoveSelected(+1); }
    void OnEnChangeProbability();
    void OnLvnItemchangedEffectList();

    void LoadSelectedThemeList();
    void FillEffectList();
    void UpdateControlStates();
    void ShowSelectedProbability();
    void SaveEffects();
    void MarkIfActiveThemeList();
    void AfterEffectsChanged();
    void MoveSelected(int direction);
    void FitColumnsToList();

    CPZWndResizer m_resizer;
    QSize m_minimumSize;
    bool m_bInitialized = false;
    bool m_bFilling = false;
    bool m_bActiveListEdited = false;
    CWallpaperThemeList m_editedList;
    CPZFont m_boldFont;
    QMenu* m_addMenu = nullptr;
    int m_nProbability = 0;
    // The entry being typed into the probability edit: its row, its text so
    // far and the probability the row had before it began. A refused entry
    // ("150" after "1" and "15" were stored) gives the row that value back.
    int m_entryRow = -1;
    QString m_entryText;
    int m_probabilityBeforeEntry = 0;

    UpDownControl* m_probabilitySpin = nullptr;
    QLineEdit* m_probabilityEdit = nullptr;
    QWidget* m_probabilityLabel = nullptr;
    QComboBox* m_themeListCombo = nullptr;
    ReportListView* m_effectList = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    MenuButton* m_addButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
};

// The Wallpapers page's "Add/Remove effects" hook: runs the dialog modally over
// parent and tells whether it saved a change to the wallpaper manager's
// active list (the page then has the manager load the list again).
bool RunWallpaperEffectsDialog(QWidget* parent);
