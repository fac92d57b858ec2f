// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/themelists/ManageThemeListsDialog.h"

#include <QPushButton>

#include <QHeaderView>

#include "OrvelaResourceIds.h"
#include "app/dialogs/themelists/ThemeListNameDialog.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResImages.h"

namespace {

// Lets the user add, delete and rename theme lists, with the mode deciding whether the wallpaper
// or the screensaver functions do the work. Each command asks the user first, then calls the
// function for the mode; on success it refills the rows and sets the changed flag, on failure it
// shows an error through this helper. Delete and rename also keep the active list's name up to
// date. The hook at the end runs the dialog and hands the flag and that name back to the frame.
void ShowListError(QWidget* owner, int textId)
{
    ShowMessageBox(owner, LoadResString(textId), LoadResString(IDS_ERROR_CAPTION), MsgIcon::Error);
}

} // namespace

CManageThemeListsDialog::CManageThemeListsDialog(CScreensaverManager& screensavers, int mode,
                                                 const QString& activeListName, QWidget* parent)
    : ResourceDialog(IDD_MANAGE_THEME_LISTS, parent), m_screensavers(screensavers), m_nMode(mode),
      m_strActiveThemeListName(activeListName)
{
    if (ReportListView* list = List()) {
        // The rows keep the order in which the names are delivered; a click on the header does
        // nothing.
        list->header()->setSectionsClickable(false);
        list->setRootIsDecorated(false);
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControlStates(); });
        // The viewport can change size without the dialog doing so, for instance when a scroll bar
        // appears, so its own resize events are watched.
        list->viewport()->installEventFilter(this);
    }
    // The dialog has no OK button and no default button: Enter in the list
    // is the dialog's OK (it closes), never a click on Add, which Qt would
    // otherwise make the default as the first auto-default button.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->setAutoDefault(false);
}

// The resize is only observed: the event still goes to the base class, whose answer is returned.
// Before OnInitDialog is through, resizes are passed over because the column may not exist yet.
bool CManageThemeListsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_bInitialized) {
        if (ReportListView* list = List(); list && watched == list->viewport())
            FitColumn();
    }
    return ResourceDialog::eventFilter(watched, event);
}

ReportListView* CManageThemeListsDialog::List() const
{
    return Item<ReportListView>(IDC_LISTS);
}

bool CManageThemeListsDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    setWindowIcon(LoadIconResource(IDI_THEME_LISTS));
    if (m_nMode == kModeWallpaper)
        setWindowTitle(LoadResString(IDS_MANAGE_WALLPAPER_LISTS));
    else if (m_nMode == kModeScreensaver)
        setWindowTitle(LoadResString(IDS_MANAGE_SCREENSAVER_LISTS));

    m_resizer.Init(this);
    // The list's top-left corner stays put while its bottom-right corner follows the dialog, so
    // the list takes up the growth. Both corners of a button move together, which keeps its size.
    m_resizer.AddControl(IDC_LISTS, kResizeFixed, kResizeBottomRight);
    m_resizer.AddControl(IDC_ADD_LIST, kResizeRight, kResizeRight);
    m_resizer.AddControl(IDC_DELETE_LIST, kResizeRight, kResizeRight);
    m_resizer.AddControl(IDC_RENAME_LIST, kResizeRight, kResizeRight);
    m_resizer.AddControl(IDCANCEL, kResizeBottomRight, kResizeBottomRight);
    // The dialog is never made smaller than it opens.
    setMinimumSize(size());

    if (ReportListView* list = List()) {
        // The column has to exist before FillList writes the names into it.
        list->InsertColumn(0, LoadResString(IDS_LISTS_COLUMN), list->viewport()->width());
        list->setAllColumnsShowFocus(true);
    }
    FillList();
    UpdateControlStates();
    // Set only after the column and rows are there, because resizeEvent and eventFilter act on
    // this flag. FitColumn then makes up for resizes that were passed over until now.
    m_bInitialized = true;
    FitColumn();
    return true;
}

void CManageThemeListsDialog::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    if (m_bInitialized)
        FitColumn();
}

void CManageThemeListsDialog::FitColumn()
{
    // The only column always spans the list's client width.
    if (ReportListView* list = List())
        list->setColumnWidth(0, list->viewport()->width());
}

void CManageThemeListsDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_ADD_LIST:
        OnBnClickedAdd();
        break;
    case IDC_DELETE_LIST:
        OnBnClickedDelete();
        break;
    case IDC_RENAME_LIST:
        OnBnClickedRename();
        break;
    default:
        break;
    }
}

// Reads the names afresh and makes the rows match them. In a mode that is neither of the two, the
// names stay empty and the rows are removed.
void CManageThemeListsDialog::FillList()
{
    QStringList names;
    if (m_nMode == kModeWallpaper)
        GetWallpaperThemeListNames(names);
    else if (m_nMode == kModeScreensaver)
        GetScreensaverThemeListNames(m_screensavers, names);

    ReportListView* list = List();
    if (!list)
        return;
    // Rows are reused in place, so the selection stays on the same position;
    // a selected row that goes leaves nothing selected.
    const QList<int> selected = list->GetSelectedIndexes();
    // At most one of the next two loops does anything. With 3 rows and 5 names, two empty rows are
    // appended here and get their text below; with 5 rows and 3 names, rows 4 and 3 are deleted.
    while (list->GetItemCount() < names.size())
        list->InsertItem(list->GetItemCount(), QString());
    // Goes from the bottom up, so that a deletion does not shift the rows still to be deleted.
    for (int row = list->GetItemCount() - 1; row >= names.size(); --row)
        list->DeleteItem(row);
    for (int i = 0; i < names.size(); ++i)
        list->SetItemText(i, 0, names[i]);
    // The selection is rebuilt from the positions noted before the rows changed, whatever the
    // deletions did to it. If row 2 of three was selected and two names remain, nothing is
    // selected; if it was row 1, the name now in row 1 is selected.
    list->clearSelection();
    for (int row : selected) {
        if (row < names.size())
            list->topLevelItem(row)->setSelected(true);
    }
    // The buttons depend on the selected row's text as well as on the selection, so they are
    // worked out again once the texts are in place.
    UpdateControlStates();
}

QList<int> CManageThemeListsDialog::GetSelectedItems() const
{
    ReportListView* list = List();
    return list ? list->GetSelectedIndexes() : QList<int>();
}

// An empty result stands for no selection; delete and rename then do nothing.
QString CManageThemeListsDialog::GetFirstSelectedItemText() const
{
    const QList<int> rows = GetSelectedItems();
    if (rows.isEmpty())
        return {};
    // A selected row exists only if the list control does, so List() is not null here.
    return List()->GetItemText(rows.first(), 0);
}

void CManageThemeListsDialog::UpdateControlStates()
{
    // The default list can be neither deleted nor renamed.
    const bool editable =
        GetSelectedItems().size() == 1 &&
        GetFirstSelectedItemText().compare(LoadResString(IDS_DEFAULT_THEME_LIST), Qt::CaseInsensitive) != 0;
    if (QWidget* button = Item(IDC_DELETE_LIST))
        button->setEnabled(editable);
    if (QWidget* button = Item(IDC_RENAME_LIST))
        button->setEnabled(editable);
}

// The name goes in as the first suggestion and comes back changed only after OK; otherwise the
// caller's string is left alone.
bool CManageThemeListsDialog::AskName(QString& name)
{
    CThemeListNameDialog dialog(this);
    dialog.m_strName = name;
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.m_strName;
    return true;
}

void CManageThemeListsDialog::OnBnClickedAdd()
{
    QString entered;
    // Asks again after a refusal until a list is created or the user gives up. The refused name
    // stays in the variable, so it can be corrected instead of typed anew.
    while (AskName(entered)) {
        const bool created = m_nMode == kModeWallpaper     ? CreateWallpaperThemeList(entered)
                             : m_nMode == kModeScreensaver ? CreateScreensaverThemeList(m_screensavers, entered)
                                                           : false;
        if (created) {
            FillList();
            m_bChanged = true;
            return;
        }
        ShowListError(this,
                      m_nMode == kModeScreensaver ? IDS_SCREENSAVER_LIST_NOT_CREATED : IDS_WALLPAPER_LIST_NOT_CREATED);
    }
}

void CManageThemeListsDialog::OnBnClickedDelete()
{
    const QString name = GetFirstSelectedItemText();
    if (name.isEmpty())
        return;
    const bool wallpaper = m_nMode == kModeWallpaper;
    const QString text = FormatString(
        LoadResString(wallpaper ? IDS_CONFIRM_DELETE_WALLPAPER_LIST : IDS_CONFIRM_DELETE_SCREENSAVER_LIST), name);
    const QString caption = LoadResString(wallpaper ? IDS_DELETE_WALLPAPER_LIST : IDS_DELETE_SCREENSAVER_LIST);
    // Any answer but Yes leaves the list in place.
    if (ShowMessageBox(this, text, caption, MsgIcon::Question, MsgButtons::YesNo, 1) != MsgResult::Yes)
        return;

    const bool deleted = wallpaper                     ? DeleteWallpaperThemeList(name)
                         : m_nMode == kModeScreensaver ? DeleteScreensaverThemeList(m_screensavers, name)
                                                       : false;
    if (!deleted) {
        // Told as the pages tell it; the rows, the active name and the
        // changed flag stay as they are.
        ShowListError(this, wallpaper ? IDS_WALLPAPER_LIST_NOT_DELETED : IDS_SCREENSAVER_LIST_NOT_DELETED);
        return;
    }
    // The active name must not go on naming a deleted list. The default list takes over, as it
    // cannot be deleted here. Case is ignored, so "Sea" and "sea" are the same list.
    if (name.compare(m_strActiveThemeListName, Qt::CaseInsensitive) == 0)
        m_strActiveThemeListName = LoadResString(IDS_DEFAULT_THEME_LIST);
    FillList();
    m_bChanged = true;
}

void CManageThemeListsDialog::OnBnClickedRename()
{
    const QString old = GetFirstSelectedItemText();
    if (old.isEmpty())
        return;
    // The old name is kept apart from the entered one, because each new attempt still has to say
    // which list is meant.
    QString entered = old;
    while (AskName(entered)) {
        const bool renamed = m_nMode == kModeWallpaper     ? RenameWallpaperThemeList(old, entered)
                             : m_nMode == kModeScreensaver ? RenameScreensaverThemeList(m_screensavers, old, entered)
                                                           : false;
        if (renamed) {
            // Must compare with the old name, since the active name still holds it at this point.
            if (old.compare(m_strActiveThemeListName, Qt::CaseInsensitive) == 0)
                m_strActiveThemeListName = entered;
            FillList();
            m_bChanged = true;
            UpdateControlStates();
            return;
        }
        ShowListError(this,
                      m_nMode == kModeScreensaver ? IDS_SCREENSAVER_LIST_NOT_RENAMED : IDS_WALLPAPER_LIST_NOT_RENAMED);
    }
}

void InstallManageThemeListsHook(FrameDialogs& dialogs)
{
    dialogs.runManageThemeLists = [](CMainFrame& frame, int mode, const QString& activeListName) {
        CManageThemeListsDialog dialog(frame.State().Screensavers(), mode, activeListName, &frame);
        // The result of DoModal is not needed: additions, deletions and renames take effect at
        // once, and closing the dialog does not undo them. The flag and the name are read while
        // the dialog object still exists.
        dialog.DoModal();
        ManageThemeListsResult result;
        result.changed = dialog.HasChanged();
        result.activeListName = dialog.GetActiveThemeListName();
        return result;
    };
}
