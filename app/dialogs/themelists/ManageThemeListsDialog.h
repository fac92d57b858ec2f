// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

struct FrameDialogs;
class CScreensaverManager;
class ReportListView;

// The dialog in which the user adds, deletes and renames theme lists, either
// the wallpaper theme lists (mode 1) or the screensaver theme lists (mode 2).
// The opener sets the mode and the active list's name, runs it, and reads
// m_bChanged and GetActiveThemeListName afterwards: a deleted active list
// gives way to the default list, a renamed one carries its new name.
class CManageThemeListsDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    static constexpr int kModeWallpaper = 1;
    static constexpr int kModeScreensaver = 2;

    // mode: kModeWallpaper or kModeScreensaver; activeListName: the active
    // list of that kind, which a delete or rename may change.
    CManageThemeListsDialog(CScreensaverManager& screensavers, int mode, const QString& activeListName,
                            QWidget* parent = nullptr);

    QString GetActiveThemeListName() const { return m_strActiveThemeListName; }
    // A list was added, deleted or renamed.
    bool HasChanged() const { return m_bChanged; }

  protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;
    // The list's client area gets its real size only when the dialog first
    // lays it out: the column follows it there too.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillList();
    void UpdateControlStates();
    QList<int> GetSelectedItems() const;
    QString GetFirstSelectedItemText() const;
    void OnBnClickedAdd();
    void OnBnClickedDelete();
    void OnBnClickedRename();
    // Runs the name dialog with the name given; false when it was not ended with OK.
    bool AskName(QString& name);
    void FitColumn();

    ReportListView* List() const;

    CScreensaverManager& m_screensavers;
    int m_nMode = -1;
    bool m_bChanged = false;
    QString m_strActiveThemeListName;
    CPZWndResizer m_resizer;
    bool m_bInitialized = false;
};

// Fills the frame's hook that opens the dialog from the theme-list commands.
void InstallManageThemeListsHook(FrameDialogs& dialogs);
