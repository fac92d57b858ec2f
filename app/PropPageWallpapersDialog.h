// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QString>

#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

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
    std::function<int(QWidget* parent)> runLayout;
    std::function<int(QWidget* parent)> runInformation;
    // Images and effects dialogs: true when they saved a change to the
    // manager's active list (which the page then reloads).
    std::function<bool(QWidget* parent)> runImages;
    std::function<bool(QWidget* parent)> runEffects;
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
    static constexpr int kDialogId = 1012;
    static constexpr int IDR_THEME_LIST_MENU = 108;
    static constexpr int IDC_THEME_LIST_GROUP = 2105;
    static constexpr int IDC_THEME_LIST = 2112;
    static constexpr int IDC_WALLPAPER_COUNT = 2102;
    static constexpr int IDC_ADD_REMOVE_IMAGES = 2122;
    static constexpr int IDC_ADD_REMOVE_EFFECTS = 2121;
    static constexpr int IDC_DESKTOP_WALLPAPER_GROUP = 2074;
    static constexpr int IDC_WHEN_TO_UPDATE = 2127;
    static constexpr int IDC_SCHEDULE_TEXT = 2107;
    static constexpr int IDC_CALENDAR = 2009;
    static constexpr int IDC_WALLPAPER_LAYOUT = 2125;
    static constexpr int IDC_WALLPAPER_INFORMATION = 2124;

    static constexpr int ID_ADD_THEME_LIST = 32062;
    static constexpr int ID_DELETE_THEME_LIST = 32063;
    static constexpr int ID_MANAGE_THEME_LISTS = 32064;
    static constexpr int ID_RENAME_THEME_LIST = 32065;

    static constexpr int IDS_LIST_NOT_CREATED = 5030;
    static constexpr int IDS_LIST_NOT_DELETED = 5032;
    static constexpr int IDS_LIST_NOT_RENAMED = 5034;
    static constexpr int IDS_LIST_NOT_SAVED = 5036;
    static constexpr int IDS_DEFAULT_LIST = 5044;
    static constexpr int IDS_CONFIRM_DELETE = 5046;
    static constexpr int IDS_CONFIRM_DELETE_CAPTION = 5048;
    static constexpr int IDS_ERROR = 5052;
    static constexpr int IDS_WALLPAPER_COUNT = 5087;
    static constexpr int IDS_SCHEDULE_NEVER = 5126;
    static constexpr int IDS_SCHEDULE_DAILY = 5127;
    static constexpr int IDS_SCHEDULE_INTERVAL = 5128;

    explicit CPropPageWallpapersDialog(QWidget* parent = nullptr);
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
    void UpdateScheduleText();
    void FillThemeListCombo();
    void ApplyMenuRule();
    void OnCbnSelchangeThemeList();
    void OnBnClickedThemeListMenu(int command);
    void OnBnClickedWhenToUpdate();
    void OnBnClickedAddRemoveImages();
    void OnBnClickedAddRemoveEffects();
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
