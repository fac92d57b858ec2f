// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/pages/PropPageScreensaversDialog.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

#include "OrvelaResourceIds.h"
#include "app/dialogs/screensaver/ScreensaverSelectionDialog.h"
#include "app/dialogs/themelists/ThemeListNameDialog.h"
#include "app/frame/MainFrame.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/Settings.h"
#include "lib/FormatString.h"
#include "platform/core/Locations.h"
#include "platform/resources/Resources.h"
#include "platform/system/ScreensaverControl.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpDownControl.h"

namespace {

// Shows and edits the screensaver theme lists, the system screensaver and the idle time.
// OnInitDialog loads the controls in a fixed order and then sets m_initialized, before which
// changes of the minutes field are ignored. Theme-list actions change the manager and then refresh
// the combo, count and menu, while the two radio buttons and the screensaver combo write the
// system path and then refresh the enabled controls and the embedded preview. Modal dialogs run
// their own event loop, in which the view may delete the page, so handlers that go on after one
// first check a QPointer to the page. OnDestroy cuts the controls off and stops the preview before
// the members go.
constexpr int kMinWaitMinutes = 1;
constexpr int kMaxWaitMinutes = 9999;

// Asks for a theme-list name, starting from `name`; false when cancelled.
bool AskThemeListName(QWidget* owner, QString& name)
{
    CThemeListNameDialog dialog(owner);
    dialog.m_strName = name;
    if (dialog.DoModal() != IDOK)
        return false;
    // Written only on OK, so a cancel leaves the caller's text alone. A loop that passes the same
    // variable in again reopens the dialog with the name just refused.
    name = dialog.m_strName;
    return true;
}

} // namespace

// A given frame is kept; without one, Frame() looks for it when it is first needed. Each control
// looked up here is tested before it is connected, so a template that lacks one leaves only that
// function out.
CPropPageScreensaversDialog::CPropPageScreensaversDialog(CScreensaverManager& screensavers, QWidget* parent,
                                                         CMainFrame* frame)
    : ResourceDialog(IDD_SCREENSAVERS_PAGE, parent), m_screensavers(screensavers), m_frame(frame)
{
    // A page inside the tabbed view, not a window of its own.
    setWindowFlags(Qt::Widget);

    m_themeListCombo = Item<QComboBox>(IDC_THEME_LIST);
    m_themeListButton = Item<MenuButton>(IDC_THEME_LIST_MENU);
    m_screensaverCombo = Item<QComboBox>(IDC_SCREENSAVER_COMBO);
    m_monitorPicture = Item(IDC_MONITOR_PICTURE);
    m_previewFrame = Item(IDC_SCREENSAVER_PREVIEW_FRAME);

    // Qt emits activated only for a choice by the user, so refilling the combo or setting its
    // index in code does not run the handler and does not change the active list.
    if (m_themeListCombo)
        connect(m_themeListCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeThemeList(); });
    if (m_themeListButton)
        connect(m_themeListButton, &MenuButton::menuChosen, this, [this](int id) { OnBnClickedThemeListMenu(id); });
    if (auto* button = Item<QAbstractButton>(IDC_USE_ORVELA))
        connect(button, &QAbstractButton::clicked, this, [this] { OnBnClickedUseOrvelaScreensaver(); });
    if (auto* button = Item<QAbstractButton>(IDC_SELECT_MANUALLY))
        connect(button, &QAbstractButton::clicked, this, [this] { OnBnClickedSelectManually(); });
    // The combo shares the handler of the manual radio button: it is enabled only in manual mode,
    // and both actions store the same thing, the path of the selected item.
    if (m_screensaverCombo)
        connect(m_screensaverCombo, &QComboBox::activated, this, [this] { OnBnClickedSelectManually(); });
    // Unlike activated, textChanged also fires when code sets the text, which is why the handler
    // tests m_initialized while the page is being filled.
    if (auto* edit = Item<QLineEdit>(IDC_WAIT_MINUTES))
        connect(edit, &QLineEdit::textChanged, this, [this] { OnEnChangeWaitMinutes(); });
}

CPropPageScreensaversDialog::~CPropPageScreensaversDialog()
{
    OnDestroy();
}

// Looks in turn at the frame already known, the page's own window and the application's top-level
// windows, and remembers the result. The QPointer turns null when the frame is deleted, so a later
// call searches again. The result can be null and callers must test it.
CMainFrame* CPropPageScreensaversDialog::Frame()
{
    if (!m_frame)
        m_frame = qobject_cast<CMainFrame*>(window());
    if (!m_frame) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* frame = qobject_cast<CMainFrame*>(top)) {
                m_frame = frame;
                break;
            }
        }
    }
    return m_frame;
}

// UpdateData(true) moves both values from the controls to the members and UpdateData(false) moves
// them back. A write meant for the count therefore rewrites the minutes too, so m_waitMinutes must
// be current before it.
void CPropPageScreensaversDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_SCREENSAVER_COUNT, m_countText);
    dx.Int(IDC_WAIT_MINUTES, m_waitMinutes);
}

bool CPropPageScreensaversDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();

    // The theme-list menu from the resources in force (French texts with
    // the French resources).
    m_themeListMenu = new QMenu(this);
    // Only the children of the resource's first top-level item are used, and of those only
    // separators and plain items. If the resource cannot be loaded the menu stays empty but is
    // still attached to the button.
    if (const auto menu = LoadResMenu(IDR_SCREENSAVER_THEME_LIST_MENU); menu && !menu->items.isEmpty()) {
        for (const ResMenuItem& item : menu->items.first().children) {
            if (item.kind == ResMenuItem::Separator) {
                m_themeListMenu->addSeparator();
            } else if (item.kind == ResMenuItem::Item) {
                QAction* action = m_themeListMenu->addAction(item.text);
                // ApplyMenuRule recognises the actions by this id, not by their text, which
                // changes with the language.
                action->setData(item.id);
            }
        }
    }
    if (m_themeListButton)
        m_themeListButton->SetMenu(m_themeListMenu);

    m_resizer.Init(this);
    m_resizer.AddControl(IDC_SCREENSAVER_THEME_LISTS_GROUP, kResizeFixed, kResizeRight);
    // The combo keeps its height; only its width follows the page.
    m_resizer.AddControl(IDC_THEME_LIST, kResizeFixed, kResizeRight);
    // Tying both sides to the right moves the button with the page's edge at its own width, while
    // the controls tied fixed and right stretch.
    m_resizer.AddControl(IDC_THEME_LIST_MENU, kResizeRight, kResizeRight);
    m_resizer.AddControl(IDC_CURRENT_GROUP, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_USE_ORVELA, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_SELECT_MANUALLY, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_SCREENSAVER_COMBO, kResizeFixed, kResizeRight);
    m_resizer.AddControl(IDC_SCREENSAVER_SETTINGS, kResizeRight, kResizeRight);
    m_resizer.AddControl(IDC_PREVIEW_BUTTON, kResizeRight, kResizeRight);
    m_resizer.AddControl(IDC_SEPARATOR, kResizeFixed, kResizeRight);

    // The host has to know its picture and frame widgets before StartPreview runs further down.
    m_preview.Attach(m_monitorPicture, m_previewFrame);

    // This range governs the spin control; a number typed into the field is limited in
    // OnEnChangeWaitMinutes.
    if (auto* spin = Item<UpDownControl>(IDC_WAIT_SPIN))
        spin->SetRange(kMinWaitMinutes, kMaxWaitMinutes);

    FillThemeListCombo();

    // Any mode other than the own one, including no screensaver at all, shows as manual.
    // setChecked does not emit clicked, so showing the stored mode does not write the system path
    // again.
    if (GetScreensaverMode() == ScreensaverModeOwn) {
        if (auto* radio = Item<QAbstractButton>(IDC_USE_ORVELA))
            radio->setChecked(true);
    } else if (auto* radio = Item<QAbstractButton>(IDC_SELECT_MANUALLY)) {
        radio->setChecked(true);
    }

    // Item k + 1 of the combo stands for installed screensaver k, whatever
    // order the combo might otherwise give the names.
    EnumerateInstalledScreensavers(m_installed);
    if (m_screensaverCombo) {
        m_screensaverCombo->clear();
        m_screensaverCombo->addItem(LoadResString(IDS_NONE));
        for (const CScreensaverPath& entry : std::as_const(m_installed))
            m_screensaverCombo->addItem(entry.displayName);
        // The selection starts at item 0, "(None)", and stays there when the system path is empty
        // or matches no installed entry. A match at m_installed[2] selects item 3. Paths are
        // compared without regard to case.
        const QString system = GetSystemScreensaverPath();
        int selected = 0;
        for (int i = 0; !system.isEmpty() && i < m_installed.size(); ++i) {
            if (m_installed[i].path.compare(system, Qt::CaseInsensitive) == 0) {
                selected = i + 1;
                break;
            }
        }
        m_screensaverCombo->setCurrentIndex(selected);
    }

    // Loaded only after FillThemeListCombo, whose UpdateData(true) reads the minutes field into
    // m_waitMinutes and could replace a value loaded earlier.
    m_waitMinutes = GetScreenSaveTimeOutMinutes();
    UpdateData(false);

    // Both this and UpdateControlStates read the radio buttons and the combo, so they come after
    // those have been set.
    StartPreview();
    UpdateControlStates();
    ApplyMenuRule();
    // Set last: from here on a change in the minutes field counts as the user's and is stored.
    m_initialized = true;
    return true;
}

QString CPropPageScreensaversDialog::GetSelectedThemeListName() const
{
    if (!m_themeListCombo || m_themeListCombo->currentIndex() < 0)
        return QString();
    return m_themeListCombo->currentText();
}

// Undoes the shift made by the "(None)" item: index 3 gives m_installed[2], while index 0 and the
// -1 of an empty selection give an empty path.
QString CPropPageScreensaversDialog::GetSelectedScreensaverPath() const
{
    const int item = m_screensaverCombo ? m_screensaverCombo->currentIndex() : -1;
    if (item < 1 || item > m_installed.size())
        return QString();
    return m_installed[item - 1].path;
}

bool CPropPageScreensaversDialog::OwnModeChecked() const
{
    const auto* radio = Item<QAbstractButton>(IDC_USE_ORVELA);
    return radio && radio->isChecked();
}

bool CPropPageScreensaversDialog::ManualModeChecked() const
{
    const auto* radio = Item<QAbstractButton>(IDC_SELECT_MANUALLY);
    return radio && radio->isChecked();
}

// Counts for the manager's active list, not for the combo's text, so a new active name must be set
// first. Only the member changes; the caller shows it with UpdateData(false).
void CPropPageScreensaversDialog::UpdateCountText()
{
    m_countText =
        FormatString(LoadResString(IDS_ACTIVE_COUNT),
                     CountActiveScreensaversInThemeList(m_screensavers, m_screensavers.GetActiveThemeListName()));
}

// Rebuilds the combo from the manager and selects the active list. Callers that change the active
// list do so before this call, and follow it with ApplyMenuRule because the selection may have
// moved.
void CPropPageScreensaversDialog::FillThemeListCombo()
{
    // Takes over what is in the minutes field first, since the UpdateData(false) at the end would
    // otherwise put an older m_waitMinutes back over it.
    UpdateData(true);
    if (m_themeListCombo) {
        QStringList names;
        GetScreensaverThemeListNames(m_screensavers, names);
        m_themeListCombo->clear();
        for (const QString& name : std::as_const(names))
            AddComboString(m_themeListCombo, name);
        const int found = FindComboPrefix(m_themeListCombo, m_screensavers.GetActiveThemeListName());
        // A match at 2 selects item 2. Without a match the first item is selected, or nothing (-1)
        // when there are no lists. This changes only what is shown, not the manager's active name.
        m_themeListCombo->setCurrentIndex(found >= 0 ? found : (m_themeListCombo->count() > 0 ? 0 : -1));
    }
    // The count is that of the active list, which the selection shows.
    UpdateCountText();
    UpdateData(false);
}

// Deleting and renaming are barred for the default list, which is recognised by its name in the
// current language without regard to case. The rule reads the combo, so it has to be applied again
// after each change of the selection.
void CPropPageScreensaversDialog::ApplyMenuRule()
{
    if (!m_themeListMenu)
        return;
    const bool isDefault =
        GetSelectedThemeListName().compare(LoadResString(IDS_DEFAULT_THEME_LIST), Qt::CaseInsensitive) == 0;
    for (QAction* action : m_themeListMenu->actions()) {
        const int id = action->data().toInt();
        if (id == ID_DELETE_SCREENSAVER_THEME_LIST || id == ID_RENAME_SCREENSAVER_THEME_LIST)
            action->setEnabled(!isDefault);
    }
}

void CPropPageScreensaversDialog::OnCbnSelchangeThemeList()
{
    UpdateData(true);
    const QString name = GetSelectedThemeListName();
    // Comes before UpdateCountText, which counts for the manager's active name. The setting below
    // keeps the same name in the profile.
    m_screensavers.SetActiveThemeListName(name);
    WriteProfileString(Setting::Screensavers::ActiveThemeList, name);
    UpdateCountText();
    UpdateData(false);
    ApplyMenuRule();
}

void CPropPageScreensaversDialog::OnBnClickedThemeListMenu(int command)
{
    switch (command) {
    case ID_ADD_SCREENSAVER_THEME_LIST:
        AddThemeList();
        break;
    case ID_DELETE_SCREENSAVER_THEME_LIST:
        DeleteThemeList();
        break;
    case ID_PAGE_MANAGE_SCREENSAVER_THEME_LISTS:
        // The frame runs the management dialog and then has the view make
        // this page anew.
        if (CMainFrame* frame = Frame())
            frame->Router().Execute(ID_MANAGE_SCREENSAVER_THEME_LISTS);
        // The page may already have been deleted when Execute returns, so nothing after that call
        // may touch a member.
        break;
    case ID_RENAME_SCREENSAVER_THEME_LIST:
        RenameThemeList();
        break;
    default:
        break;
    }
}

void CPropPageScreensaversDialog::AddThemeList()
{
    // Turns null if the page is deleted while a dialog or message box runs; after that no member
    // may be used, hence the test after each of them.
    const QPointer<CPropPageScreensaversDialog> self(this);
    QString entered;
    while (AskThemeListName(this, entered)) {
        if (!self)
            return;
        // A refused name brings the message and another round with the text kept in entered. Only
        // success, a cancel or the loss of the page ends the loop.
        if (CreateScreensaverThemeList(m_screensavers, entered)) {
            // The new list is not activated: the active one stays selected.
            FillThemeListCombo();
            ApplyMenuRule();
            return;
        }
        ShowMessageBox(this, LoadResString(IDS_SCREENSAVER_LIST_NOT_CREATED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
        if (!self)
            return;
    }
}

void CPropPageScreensaversDialog::DeleteThemeList()
{
    const QPointer<CPropPageScreensaversDialog> self(this);
    // Taken before the question is shown, so the list named in the text is the one deleted,
    // whatever happens to the combo meanwhile.
    const QString name = GetSelectedThemeListName();
    const MsgResult answer =
        ShowMessageBox(this, FormatString(LoadResString(IDS_CONFIRM_DELETE_SCREENSAVER_LIST), name),
                       LoadResString(IDS_DELETE_SCREENSAVER_LIST), MsgIcon::Question, MsgButtons::YesNo, 1);
    if (!self || answer != MsgResult::Yes)
        return;
    if (!DeleteScreensaverThemeList(m_screensavers, name)) {
        ShowMessageBox(this, LoadResString(IDS_SCREENSAVER_LIST_NOT_DELETED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
        return;
    }
    const QString defaultList = LoadResString(IDS_DEFAULT_THEME_LIST);
    // The deleted list was the selected one, so the default list becomes active in the manager and
    // in the profile. This precedes the refill, which selects whatever list the manager calls
    // active.
    m_screensavers.SetActiveThemeListName(defaultList);
    WriteProfileString(Setting::Screensavers::ActiveThemeList, defaultList);
    FillThemeListCombo();
    ApplyMenuRule();
}

void CPropPageScreensaversDialog::RenameThemeList()
{
    const QPointer<CPropPageScreensaversDialog> self(this);
    // Kept apart from the text being edited: after a refused name the next round still renames the
    // original list.
    const QString old = GetSelectedThemeListName();
    QString entered = old;
    while (AskThemeListName(this, entered)) {
        if (!self)
            return;
        if (RenameScreensaverThemeList(m_screensavers, old, entered)) {
            // The old name no longer exists, so the manager and the profile take the new one
            // before the combo is refilled from the manager.
            m_screensavers.SetActiveThemeListName(entered);
            WriteProfileString(Setting::Screensavers::ActiveThemeList, entered);
            FillThemeListCombo();
            ApplyMenuRule();
            return;
        }
        ShowMessageBox(this, LoadResString(IDS_SCREENSAVER_LIST_NOT_RENAMED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
        if (!self)
            return;
    }
}

void CPropPageScreensaversDialog::OnBnClickedAddRemoveScreensavers()
{
    const QPointer<CPropPageScreensaversDialog> self(this);
    // Held separately from the page, because the frame has to be told of the end even when the
    // page was deleted during the dialog.
    const QPointer<CMainFrame> frame = Frame();
    // The frame's screensaver theme-list commands wait meanwhile.
    if (frame)
        frame->SetScreensaverInterfaceActive(true);
    {
        // Made on the heap: the view may drop this page (and with it the
        // dialog) while the dialog runs.
        const QPointer<CScreensaverSelectionDialog> dialog = new CScreensaverSelectionDialog(m_screensavers, this);
        dialog->DoModal();
        // If the page took the dialog down with it, the QPointer is null and the delete does
        // nothing; otherwise the dialog is freed here.
        delete dialog.data();
    }
    if (self) {
        UpdateCountText();
        UpdateData(false);
    }
    // Stands outside the test of self: without this call the frame would still take the interface
    // to be active after the page had gone.
    if (frame)
        frame->SetScreensaverInterfaceActive(false);
}

// With the own mode checked, UpdateControlStates disables the manual controls and StartPreview
// passes an empty path, so the combo's choice is kept but no longer previewed.
void CPropPageScreensaversDialog::OnBnClickedUseOrvelaScreensaver()
{
    SetSystemScreensaverPath(GetOwnScreensaverPath());
    UpdateControlStates();
    StartPreview();
}

void CPropPageScreensaversDialog::OnBnClickedSelectManually()
{
    // "(None)" stores an empty value: no screensaver until one is chosen.
    SetSystemScreensaverPath(GetSelectedScreensaverPath());
    UpdateControlStates();
    StartPreview();
}

void CPropPageScreensaversDialog::UpdateControlStates()
{
    auto enable = [this](int id, bool on) {
        if (QWidget* control = Item(id))
            control->setEnabled(on);
    };
    if (OwnModeChecked()) {
        enable(IDC_SCREENSAVER_COMBO, false);
        enable(IDC_SCREENSAVER_SETTINGS, false);
        enable(IDC_PREVIEW_BUTTON, false);
    } else if (ManualModeChecked()) {
        // Settings and preview need a real screensaver: item 0, "(None)", leaves both disabled,
        // while the combo stays usable so that one can be chosen.
        const bool installed = m_screensaverCombo && m_screensaverCombo->currentIndex() >= 1;
        enable(IDC_SCREENSAVER_COMBO, true);
        enable(IDC_SCREENSAVER_SETTINGS, installed);
        enable(IDC_PREVIEW_BUTTON, installed);
    }
}

void CPropPageScreensaversDialog::StartPreview()
{
    // Only the screensaver chosen by hand is previewed.
    m_preview.Start(m_destroyed || !ManualModeChecked() ? QString() : GetSelectedScreensaverPath());
}

void CPropPageScreensaversDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_ADD_REMOVE_SCREENSAVERS:
        OnBnClickedAddRemoveScreensavers();
        break;
    case IDC_SCREENSAVER_SETTINGS:
        OnBnClickedParameters();
        break;
    case IDC_PREVIEW_BUTTON:
        OnBnClickedPreview();
        break;
    default:
        // The radio buttons, the combos and the menu button are not handled here, as the
        // constructor connects their signals directly.
        ResourceDialog::OnCommand(id);
    }
}

void CPropPageScreensaversDialog::OnBnClickedParameters()
{
    // The embedded preview goes on running beside the settings.
    CScreensaverPreviewHost::ShowSettings(GetSelectedScreensaverPath(), this);
}

void CPropPageScreensaversDialog::OnBnClickedPreview()
{
    // The full-screen test replaces the embedded preview, which stays
    // stopped until the choice or the mode changes.
    m_preview.Test(GetSelectedScreensaverPath());
}

// Runs for each change of the text, not when the field is left: typing 15 into an empty field
// stores 1 and then 15.
void CPropPageScreensaversDialog::OnEnChangeWaitMinutes()
{
    if (!m_initialized || m_destroyed)
        return;
    // A text that is no whole number brings the data-exchange message and
    // keeps the stored time.
    if (!UpdateData(true))
        return;
    // Typing 0 gives 1 and typing 12000 gives 9999. If writing the limited value back sends
    // textChanged again, the nested call finds it in range and writes nothing back, so this ends
    // after one round.
    const int limited = std::clamp(m_waitMinutes, kMinWaitMinutes, kMaxWaitMinutes);
    if (limited != m_waitMinutes) {
        m_waitMinutes = limited;
        UpdateData(false);
    }
    StoreTimeOut(m_waitMinutes);
}

void CPropPageScreensaversDialog::StoreTimeOut(int minutes)
{
    // The system setting takes minutes while ApplySettings below is given seconds: 10 minutes are
    // passed on as 600.
    SetScreenSaveTimeOutMinutes(minutes);
    // The display server's screensaver follows at once when there is one.
    if (const auto control = CurrentScreensaverControl())
        control->ApplySettings(IsScreenSaveActive(), minutes * 60);
}

void CPropPageScreensaversDialog::OnDestroy()
{
    if (m_destroyed)
        return;
    // Set before anything is taken down, so that a handler still reached from here on finds it;
    // the minutes handler then returns and StartPreview passes an empty path.
    m_destroyed = true;
    // The controls go after this object: nothing they report reaches it.
    for (QObject* child : children())
        child->disconnect(this);
    // Done here because the picture widgets the host was attached to still exist; they go later,
    // with the base class.
    m_preview.Stop();
}
