// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/pages/PropPageWallpapersDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include "OrvelaResourceIds.h"
#include "app/dialogs/themelists/ThemeListNameDialog.h"
#include "app/frame/MainFrame.h"
#include "app/pages/OrvelaView.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"

// The wallpaper dialogs that the page opens.
#include "app/dialogs/wallpaper/CalendarSettingsDialog.h"
#include "app/dialogs/wallpaper/WallpaperEffectsDialog.h"
#include "app/dialogs/wallpaper/WallpaperImagesDialog.h"
#include "app/dialogs/wallpaper/WallpaperInfoDialog.h"
#include "app/dialogs/wallpaper/WallpaperLayoutDialog.h"
#include "app/dialogs/wallpaper/WallpaperScheduleDialog.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Lets the user choose, edit and manage wallpaper theme lists and opens the wallpaper dialogs. The
// dialogs are called through one shared table of functions, which can be replaced as a whole and
// is read at the moment of each click. Buttons arrive through OnCommand, the theme-list combo and
// its menu through connected signals. Code that switches the active list or renders first waits
// for the frame's update worker, because both use the same wallpaper manager. After a switch the
// combo, the count and the menu rule are brought up to date from the manager.
template <typename Dialog> int RunModal(QWidget* parent)
{
    Dialog dialog(parent);
    return dialog.DoModal();
}

// The result of DoModal is dropped on purpose: what matters to the page is whether the active list
// was edited, however the dialog was closed.
template <typename Dialog> bool RunEditor(Dialog& dialog)
{
    dialog.DoModal();
    return dialog.ActiveListEdited();
}

// Builds the table with the real dialogs. Each entry creates its dialog on the stack for one run
// and returns either the DoModal result or, for the images, effects and name entries, a yes or no.
WallpapersPageDialogs MakeDefaultDialogs()
{
    WallpapersPageDialogs dialogs;
    dialogs.runSchedule = RunModal<CWallpaperScheduleDialog>;
    dialogs.runCalendar = RunModal<CCalendarSettingsDialog>;
    dialogs.runLayout = [](QWidget* parent, CEngineState& state) {
        CWallpaperLayoutDialog dialog(state, parent, FindMainFrame(parent));
        return dialog.DoModal();
    };
    dialogs.runInformation = [](QWidget* parent, CEngineState& state) {
        CWallpaperInfoDialog dialog(state, parent, FindMainFrame(parent));
        return dialog.DoModal();
    };
    dialogs.runImages = [](QWidget* parent, CEngineState& state) {
        CWallpaperImagesDialog dialog(state, parent, FindMainFrame(parent));
        return RunEditor(dialog);
    };
    dialogs.runEffects = [](QWidget* parent, CEngineState& state) {
        CWallpaperEffectsDialog dialog(state, parent);
        return RunEditor(dialog);
    };
    dialogs.runThemeListName = [](QWidget* parent, QString& name) {
        CThemeListNameDialog dialog(parent);
        dialog.m_strName = name;
        if (dialog.DoModal() != IDOK)
            return false;
        // Reached only on OK; after a cancel the caller's name is unchanged.
        name = dialog.m_strName;
        return true;
    };
    return dialogs;
}

// The table is built on first use and handed out by reference, so a replacement made through it
// holds for pages that already exist as well.
WallpapersPageDialogs& Dialogs()
{
    static WallpapersPageDialogs dialogs = MakeDefaultDialogs();
    return dialogs;
}

// Items of a menu resource as actions carrying their command ids.
void AddMenuItems(QMenu* menu, const QList<ResMenuItem>& items)
{
    for (const ResMenuItem& item : items) {
        if (item.kind == ResMenuItem::Separator) {
            menu->addSeparator();
        } else if (item.kind == ResMenuItem::Popup) {
            // Submenus are filled by the same function, to any depth.
            AddMenuItems(menu->addMenu(item.text), item.children);
        } else {
            // Only the text before the first tab is kept: "Rename\tF2" becomes "Rename".
            QAction* action = menu->addAction(item.text.section(QLatin1Char('\t'), 0, 0));
            action->setData(item.id);
            action->setEnabled(!item.grayed);
        }
    }
}

// Searches only the menu's own level, not its submenus. Separators are left out because they carry
// no id and would read as 0. A null menu, as before OnInitDialog, gives null.
QAction* FindAction(QMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->data().toInt() == id && !action->isSeparator())
            return action;
    return nullptr;
}

} // namespace

// Replaces all entries at once. An entry may be left empty: the page tests each one before calling
// it and then treats the command as cancelled or without changes.
void SetWallpapersPageDialogs(const WallpapersPageDialogs& dialogs)
{
    Dialogs() = dialogs;
}

void ResetWallpapersPageDialogs()
{
    Dialogs() = MakeDefaultDialogs();
}

// Refers to the live table. A caller that wants to put the present entries back later has to copy
// them, since the reference follows each replacement.
const WallpapersPageDialogs& GetWallpapersPageDialogs()
{
    return Dialogs();
}

CPropPageWallpapersDialog::CPropPageWallpapersDialog(CEngineState& state, QWidget* parent)
    : ResourceDialog(IDD_WALLPAPERS_PAGE, parent), m_state(state)
{
    setWindowFlags(Qt::Widget);
    // Lifts the size limits so that the view can fit the page into its tab's display area, as it
    // does with the Desktop page.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Only a choice by the user emits activated; selecting an item in code does not switch the
    // list or start a rendering.
    if (QComboBox* combo = Combo())
        connect(combo, &QComboBox::activated, this, [this] { OnCbnSelchangeThemeList(); });
    if (auto* button = Item<MenuButton>(IDC_THEME_LIST_MENU))
        connect(button, &MenuButton::menuChosen, this, [this](int command) { OnBnClickedThemeListMenu(command); });
}

CPropPageWallpapersDialog::~CPropPageWallpapersDialog()
{
    // The menu is made without a parent, so the page has to delete it itself.
    delete m_pMenu;
}

QComboBox* CPropPageWallpapersDialog::Combo() const
{
    return Item<QComboBox>(IDC_THEME_LIST);
}

void CPropPageWallpapersDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_SCHEDULE_TEXT, m_scheduleText);
    dx.Text(IDC_WALLPAPER_COUNT, m_countText);
}

bool CPropPageWallpapersDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();

    // The menu of the resources in force, so that French shows French.
    m_pMenu = new QMenu;
    if (const std::optional<ResMenu> menu = LoadResMenu(IDR_WALLPAPER_THEME_LIST_MENU)) {
        // The resource is expected to hold one popup whose children form the menu. In any other
        // case the button gets an empty menu, and ApplyMenuRule finds nothing to change.
        if (!menu->items.isEmpty() && menu->items.first().kind == ResMenuItem::Popup)
            AddMenuItems(m_pMenu, menu->items.first().children);
    }
    if (auto* button = Item<MenuButton>(IDC_THEME_LIST_MENU))
        button->SetMenu(m_pMenu);

    m_resizer.Init(this);
    m_resizer.AddControl(IDC_DESKTOP_WALLPAPER_GROUP, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_SCHEDULE_TEXT, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_WALLPAPER_THEME_LISTS_GROUP, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_THEME_LIST, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_THEME_LIST_MENU, kResizeRight, kResizeRight);

    UpdateScheduleText();
    // Must come before ApplyMenuRule, which judges by the selected name.
    FillThemeListCombo();
    ApplyMenuRule();
    return true;
}

QString CPropPageWallpapersDialog::ScheduleText(int schedule, int secondInterval, int everyDayAt)
{
    switch (schedule) {
    case WallpaperScheduleNever:
        return LoadResString(IDS_SCHEDULE_NEVER);
    case WallpaperScheduleInterval:
        // The value is split by 60 for the two places in the text: 150 gives 2 and 30.
        return FormatString(LoadResString(IDS_SCHEDULE_INTERVAL), secondInterval / 60, secondInterval % 60);
    case WallpaperScheduleDaily: {
        // A damaged stored time is taken within one day, as a clock shows it.
        const int minutes = ((everyDayAt % 1440) + 1440) % 1440;
        // The remainder is taken twice because in C++ it keeps the sign of a negative value. A
        // stored 1500 becomes 60 and shows as 01:00 AM; -30 becomes 1410 and shows as 23:30 PM.
        const int hour = minutes / 60;
        // "%H:%M %p" as the C library writes it in its own locale.
        const QString time = FormatString(QStringLiteral("%02d:%02d %s"), hour, minutes % 60,
                                          QString::fromLatin1(hour < 12 ? "AM" : "PM"));
        return FormatString(LoadResString(IDS_SCHEDULE_DAILY), time);
    }
    default:
        // A stored schedule of any other value shows no text at all.
        return QString();
    }
}

void CPropPageWallpapersDialog::UpdateScheduleText()
{
    UpdateData(true);
    // Reads the stored settings rather than taking parameters, so it must run after the schedule
    // dialog has written them.
    m_scheduleText = ScheduleText(GetProfileInt(Setting::Wallpapers::Schedule),
                                  GetProfileInt(Setting::Wallpapers::UpdateSecondInterval),
                                  GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt));
    UpdateData(false);
}

// Counts the images in the manager's list, not in the list named by the combo, so the active list
// has to be switched first. The caller shows the text with UpdateData(false).
void CPropPageWallpapersDialog::UpdateCountText()
{
    m_countText = FormatString(LoadResString(IDS_WALLPAPER_COUNT), int(m_state.Wallpapers().GetImageList().size()));
}

void CPropPageWallpapersDialog::FillThemeListCombo()
{
    UpdateData(true);
    QStringList names;
    GetWallpaperThemeListNames(names);
    QComboBox* combo = Combo();
    {
        // Keeps the combo silent while it is emptied, refilled and given its selection; the block
        // ends with this scope.
        const QSignalBlocker block(combo);
        combo->clear();
        for (const QString& name : std::as_const(names))
            AddComboString(combo, name);
        // The first item that begins with the name, without regard to case.
        int index = FindComboPrefix(combo, m_state.Wallpapers().GetActiveThemeListName());
        // When the active name matches no item the default list is selected, and if that is
        // missing too the index stays negative and nothing is selected. The manager's active list
        // is not changed by this.
        if (index < 0)
            index = FindComboPrefix(combo, LoadResString(IDS_DEFAULT_THEME_LIST));
        combo->setCurrentIndex(index);
    }
    UpdateCountText();
    UpdateData(false);
}

QString CPropPageWallpapersDialog::GetSelectedThemeListName() const
{
    const QComboBox* combo = Combo();
    return combo && combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

// The default list, recognised by its name in the current language without regard to case, can be
// neither deleted nor renamed. It follows each change of the selection, and an id that the menu
// lacks is skipped.
void CPropPageWallpapersDialog::ApplyMenuRule()
{
    const bool isDefault =
        GetSelectedThemeListName().compare(LoadResString(IDS_DEFAULT_THEME_LIST), Qt::CaseInsensitive) == 0;
    for (int id : {ID_DELETE_WALLPAPER_THEME_LIST, ID_RENAME_WALLPAPER_THEME_LIST})
        if (QAction* action = FindAction(m_pMenu, id))
            action->setEnabled(!isDefault);
}

// The worker composes with the same wallpaper manager, so the page waits before it changes or
// renders anything there. A page without a main frame has no worker to wait for and goes on at
// once.
void CPropPageWallpapersDialog::WaitForUpdateWorker()
{
    if (CMainFrame* frame = FindMainFrame(this))
        frame->WaitForWallpaperUpdateWorker();
}

// Calls come in pairs round a dialog. Each true needs its false on every way out, or the frame
// goes on taking the interface to be active.
void CPropPageWallpapersDialog::SetWallpaperInterfaceActive(bool active)
{
    if (CMainFrame* frame = FindMainFrame(this))
        frame->SetWallpaperInterfaceActive(active);
}

void CPropPageWallpapersDialog::SaveActiveParameters()
{
    WaitForUpdateWorker();
    // A failed save is only reported: the function returns nothing, and its callers carry on with
    // the dialog or the renaming.
    if (!m_state.Wallpapers().GetThemeList().SaveParameters(m_state.Wallpapers().GetActiveThemeListName()))
        ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_SAVED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
}

// Composes the wallpaper in this thread, so the window does not respond until it is done; both
// callers put up the wait cursor for that time.
void CPropPageWallpapersDialog::RenderOnUiThread()
{
    WaitForUpdateWorker();
    RenderCurrentWallpaper(m_state.Wallpapers());
}

void CPropPageWallpapersDialog::OnCbnSelchangeThemeList()
{
    UpdateData(true);
    CWaitCursor cursor;
    // The worker may still be composing from the old list, so it has to end before the manager is
    // given another one.
    WaitForUpdateWorker();
    m_state.Wallpapers().SetActiveThemeList(GetSelectedThemeListName(), true);
    // Comes after the switch, as the count is taken from the manager's new list.
    UpdateCountText();
    UpdateData(false);
    ApplyMenuRule();
    // Last, so that the count and the menu already match the new list when the long rendering
    // begins.
    RenderOnUiThread();
}

void CPropPageWallpapersDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_WHEN_TO_UPDATE:
        OnBnClickedWhenToUpdate();
        break;
    case IDC_ADD_REMOVE_IMAGES:
        OnBnClickedAddRemoveImages();
        break;
    case IDC_ADD_REMOVE_EFFECTS:
        OnBnClickedAddRemoveEffects();
        break;
    case IDC_CALENDAR:
        // The calendar dialog needs no engine state and is passed as it is; the next two are
        // wrapped by WithState to fit the same signature.
        RunRenderingDialog(Dialogs().runCalendar);
        break;
    case IDC_WALLPAPER_LAYOUT:
        RunRenderingDialog(WithState(Dialogs().runLayout));
        break;
    case IDC_WALLPAPER_INFORMATION:
        RunRenderingDialog(WithState(Dialogs().runInformation));
        break;
    default:
        break;
    }
}

void CPropPageWallpapersDialog::OnBnClickedWhenToUpdate()
{
    // The dialog writes its result straight to the settings, so the old values must be read before
    // it runs for the changes to be seen afterwards.
    const int oldMode = GetProfileInt(Setting::Wallpapers::Schedule);
    const int oldInterval = GetProfileInt(Setting::Wallpapers::UpdateSecondInterval);
    const int oldDaily = GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt);
    if (!Dialogs().runSchedule || Dialogs().runSchedule(this) != IDOK)
        return;
    const int mode = GetProfileInt(Setting::Wallpapers::Schedule);
    const int interval = GetProfileInt(Setting::Wallpapers::UpdateSecondInterval);
    const int daily = GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt);

    CMainFrame* frame = FindMainFrame(this);
    // Timers are touched only for a change that matters to the mode in force. From interval to
    // never only kills; an interval changed from 300 to 600 kills and starts; a new daily time
    // while the interval mode is on does neither.
    bool kill = false;
    bool start = false;
    if (mode != oldMode) {
        kill = mode == WallpaperScheduleNever || mode == WallpaperScheduleInterval || mode == WallpaperScheduleDaily;
        start = mode == WallpaperScheduleInterval || mode == WallpaperScheduleDaily;
    } else if ((mode == WallpaperScheduleInterval && interval != oldInterval) ||
               (mode == WallpaperScheduleDaily && daily != oldDaily)) {
        kill = start = true;
    }
    // Stopping comes first: in the other order the timer just started would be stopped with the
    // old ones.
    if (frame && kill)
        frame->KillScheduleTimers();
    if (frame && start)
        frame->StartScheduleTimer();
    UpdateScheduleText();
}

void CPropPageWallpapersDialog::OnBnClickedAddRemoveImages()
{
    SetWallpaperInterfaceActive(true);
    // Writes the active list's parameters out before the editor opens, after waiting for the
    // worker that may still be using that list.
    SaveActiveParameters();
    const bool edited = Dialogs().runImages && Dialogs().runImages(this, m_state);
    if (edited) {
        // The wait inside SaveActiveParameters was over before the dialog opened and says nothing
        // about the time it was open.
        WaitForUpdateWorker();
        // The name stays the same; the list is set again so that the manager, and the count taken
        // from it, follow what the editor changed.
        m_state.Wallpapers().SetActiveThemeList(m_state.Wallpapers().GetActiveThemeListName(), false);
        UpdateCountText();
        UpdateData(false);
    }
    SetWallpaperInterfaceActive(false);
}

void CPropPageWallpapersDialog::OnBnClickedAddRemoveEffects()
{
    SetWallpaperInterfaceActive(true);
    SaveActiveParameters();
    const bool edited = Dialogs().runEffects && Dialogs().runEffects(this, m_state);
    // Follows the same steps as for the images, but leaves the count alone, because it counts
    // images and not effects.
    if (edited) {
        WaitForUpdateWorker();
        m_state.Wallpapers().SetActiveThemeList(m_state.Wallpapers().GetActiveThemeListName(), false);
    }
    SetWallpaperInterfaceActive(false);
}

// Binds the page's engine state so that dialogs with and without it can go through
// RunRenderingDialog. An empty function stays empty: wrapped in a lambda it would pass the test
// there and throw when called. The result holds a pointer to the page and must not outlive it.
std::function<int(QWidget*)>
CPropPageWallpapersDialog::WithState(const std::function<int(QWidget*, CEngineState&)>& dialog)
{
    if (!dialog)
        return {};
    return [this, dialog](QWidget* parent) { return dialog(parent, m_state); };
}

void CPropPageWallpapersDialog::RunRenderingDialog(const std::function<int(QWidget*)>& dialog)
{
    SetWallpaperInterfaceActive(true);
    // Only OK leads to a new rendering; a cancel or an empty entry just ends the active state. The
    // wait cursor covers the rendering and not the dialog.
    if (dialog && dialog(this) == IDOK) {
        CWaitCursor cursor;
        RenderOnUiThread();
    }
    SetWallpaperInterfaceActive(false);
}

void CPropPageWallpapersDialog::OnBnClickedThemeListMenu(int command)
{
    switch (command) {
    case ID_ADD_WALLPAPER_THEME_LIST:
        AddThemeList();
        break;
    case ID_DELETE_WALLPAPER_THEME_LIST:
        DeleteThemeList();
        break;
    case ID_PAGE_MANAGE_WALLPAPER_THEME_LISTS:
        // The frame runs the management dialog and then has the view make
        // this page anew.
        if (CMainFrame* frame = FindMainFrame(this))
            frame->Router().Execute(ID_MANAGE_WALLPAPER_THEME_LISTS);
        // The view may have replaced the page by the time Execute returns, so no member is used
        // after it.
        break;
    case ID_RENAME_WALLPAPER_THEME_LIST:
        RenameThemeList();
        break;
    default:
        break;
    }
}

void CPropPageWallpapersDialog::AddThemeList()
{
    if (!Dialogs().runThemeListName)
        return;
    QString entered;
    // Repeats until a list is created or the dialog is cancelled; entered keeps the refused name,
    // so the user can correct it instead of typing it again.
    for (;;) {
        if (!Dialogs().runThemeListName(this, entered))
            return;
        if (CreateWallpaperThemeList(entered)) {
            // Brings the new name into the combo. The active list has not changed, so it is the
            // one selected again.
            FillThemeListCombo();
            ApplyMenuRule();
            return;
        }
        ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_CREATED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
    }
}

void CPropPageWallpapersDialog::DeleteThemeList()
{
    const QString name = GetSelectedThemeListName();
    if (ShowMessageBox(this, FormatString(LoadResString(IDS_CONFIRM_DELETE_WALLPAPER_LIST), name),
                       LoadResString(IDS_DELETE_WALLPAPER_LIST), MsgIcon::Question, MsgButtons::YesNo,
                       1) != MsgResult::Yes)
        return;
    // A list that could not be deleted stays active and selected, as nothing has been changed up
    // to this point.
    if (!DeleteWallpaperThemeList(name)) {
        ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_DELETED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
        return;
    }
    WaitForUpdateWorker();
    // The selected list is gone, so the default list takes its place. This has to happen before
    // the refill, which takes its selection from the manager's active name.
    m_state.Wallpapers().SetActiveThemeList(LoadResString(IDS_DEFAULT_THEME_LIST), false);
    FillThemeListCombo();
    ApplyMenuRule();
}

void CPropPageWallpapersDialog::RenameThemeList()
{
    if (!Dialogs().runThemeListName)
        return;
    // Stays fixed through all rounds, while entered takes what the user types; each try therefore
    // renames the list that was selected at the start.
    const QString old = GetSelectedThemeListName();
    QString entered = old;
    for (;;) {
        if (!Dialogs().runThemeListName(this, entered))
            return;
        // The folder that takes the new name holds the current last image.
        SaveActiveParameters();
        if (RenameWallpaperThemeList(old, entered)) {
            // The manager still holds the old name, which no longer exists, and takes the new one
            // before the combo is refilled. The wait for the worker was already made in
            // SaveActiveParameters.
            m_state.Wallpapers().SetActiveThemeList(entered, false);
            FillThemeListCombo();
            ApplyMenuRule();
            return;
        }
        ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_RENAMED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
    }
}
