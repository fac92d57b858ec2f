// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QString>

#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CEngineState;
class CMainFrame;
class QComboBox;
class QMenu;

// The dialogs the Wallpapers page opens, each run modally over the page. By
// default each hook runs the program's own dialog; a hook left empty makes
// its button do nothing.
struct WallpapersPageDialogs
{
    // Schedule, calendar, layout and information dialogs: IDOK or IDCANCEL.
    std::function<int(QWidget* parent)> runSchedule;
    std::function<int(QWidget* parent)> runCalendar;
    // Layout and information dialogs (state: the page's), as above.
    std::function<int(QWidget* parent, CEngineState& state)> runLayout;
    std::function<int(QWidget* parent, CEngineState& state)> runInformation;
    // Images and effects dialogs: true when they saved a change to the
    // manager's active list (which the page then reloads).
    std::function<bool(QWidget* parent, CEngineState& state)> runImages;
    std::function<bool(QWidget* parent, CEngineState& state)> runEffects;
    // The theme-list name dialog, started with `name`: true on OK, with the
    // entered name in `name`.
    std::function<bool(QWidget* parent, QString& name)> runThemeListName;
};
void SetWallpapersPageDialogs(const WallpapersPageDialogs& dialogs);
const WallpapersPageDialogs& GetWallpapersPageDialogs();
// Back to the program's own dialogs.
void ResetWallpapersPageDialogs();

// The Wallpapers tab of the main window (template 1012): the wallpaper theme
// lists with the active one selected (choosing one activates it and sets
// the wallpaper from it at once), a menu to add, delete, rename and manage
// lists, the image count, the schedule text and the buttons of the wallpaper
// dialogs. The page keeps no list data of its own: the wallpaper manager and
// the settings are read afresh each time the view makes the page.
// User-interface thread only.
class CPropPageWallpapersDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // state: the monitor table and wallpaper manager it shows and changes.
    explicit CPropPageWallpapersDialog(CEngineState& state, QWidget* parent = nullptr);
    ~CPropPageWallpapersDialog() override;

    // The text of the combo's selected item, empty when none is selected.
    QString GetSelectedThemeListName() const;
    // The theme-list menu (its Delete and Rename follow the selection).
    QMenu* ThemeListMenu() const { return m_pMenu; }

    // The schedule text for a stored schedule (as the page shows it).
    static QString ScheduleText(int schedule, int secondInterval, int everyDayAt);

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCommand(int id) override;
    void OnOK() override {}
    void OnCancel() override {}

  private:
    CEngineState& m_state;
    void UpdateScheduleText();
    void FillThemeListCombo();
    void ApplyMenuRule();
    void OnCbnSelchangeThemeList();
    void OnBnClickedThemeListMenu(int command);
    void OnBnClickedWhenToUpdate();
    void OnBnClickedAddRemoveImages();
    void OnBnClickedAddRemoveEffects();
    // A layout or information hook, given this page's state.
    std::function<int(QWidget*)> WithState(const std::function<int(QWidget*, CEngineState&)>& dialog);
    void RunRenderingDialog(const std::function<int(QWidget*)>& dialog);
    void AddThemeList();
    void DeleteThemeList();
    void RenameThemeList();
    // Waits until no wallpaper-update worker runs (answering its requests).
    void WaitForUpdateWorker();
    // Saves the active list's parameters; reports a failure and goes on.
    void SaveActiveParameters();
    void RenderOnUiThread();
    void SetWallpaperInterfaceActive(bool active);
    void UpdateCountText();
    QComboBox* Combo() const;

    CPZWndResizer m_resizer;
    QMenu* m_pMenu = nullptr;
    QString m_scheduleText;
    QString m_countText;
};
