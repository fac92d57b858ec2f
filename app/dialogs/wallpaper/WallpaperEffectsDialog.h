// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "app/dialogs/wallpaper/ThemeListEditDialog.h"

class CEngineState;
class QLineEdit;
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
class CWallpaperEffectsDialog : public CThemeListEditDialog
{
    Q_OBJECT
  public:
    explicit CWallpaperEffectsDialog(CEngineState& state, QWidget* parent = nullptr);
    ~CWallpaperEffectsDialog() override;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

  private:
    int EntryCount() const override;
    void FillRow(int row) override;
    bool SaveEntries() override;
    void RemoveEntries(const QList<int>& rows) override;
    void MoveEntry(int row, int direction) override;
    void ShowSelectedEntry() override { ShowSelectedProbability(); }
    // A row that stays selected may now hold another effect.
    void AfterEntriesRemoved() override { ShowSelectedProbability(); }
    void FitColumnsToList() override;
    void UpdateControlStates() override;

    void OnBnClickedAdd() override;
    void OnEnChangeProbability();
    void ShowSelectedProbability();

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
};

// The Wallpapers page's "Add/Remove effects" hook: runs the dialog modally over
// parent and tells whether it saved a change to the wallpaper manager's
// active list (the page then has the manager load the list again).
bool RunWallpaperEffectsDialog(CEngineState& state, QWidget* parent);
