// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/screensaver/ScreensaverSelectionDialog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "OrvelaResourceIds.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResImages.h"

// Lets the user tick which installed screensavers take part in a theme list, saving and previewing
// along the way. Row i of the list control stands for m_installed[i], so both must keep the same
// length and order. Choosing a theme list loads it into m_themeList, from which the active flags
// and then the check boxes are set; a box the user changes goes the other way, from flag to
// entries to file. m_filling mutes the handlers while rows are being written. m_previewIndex, not
// the selection, decides which screensaver the preview and the two buttons work on.
CScreensaverSelectionDialog::CScreensaverSelectionDialog(CScreensaverManager& screensavers, QWidget* parent)
    : ResourceDialog(IDD_SCREENSAVER_SELECTION, parent), m_screensavers(screensavers),
      m_themeList(screensavers.GetDataFolder())
{
    SetHelpButton(IDC_HELP_BUTTON);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_themeListCombo = Item<QComboBox>(IDC_EDITED_SCREENSAVER_THEME_LIST);
    m_screensaverList = Item<ReportListView>(IDC_SCREENSAVER_LIST);
    m_previewFrame = Item(IDC_SCREENSAVER_PREVIEW_FRAME);
    m_monitorPicture = Item(IDC_MONITOR_PICTURE);

    if (m_themeListCombo)
        connect(m_themeListCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeThemeList(); });
    if (m_screensaverList) {
        // Both signals end in one handler, with sub-item 0. One click can raise both for the same
        // row, so the handler must cope with either order and with a second call.
        connect(m_screensaverList, &ReportListView::itemCheckChanged, this,
                [this](int row, bool) { OnLvnItemchangedScreensaverList(row, 0); });
        connect(m_screensaverList, &QTreeWidget::itemSelectionChanged, this,
                [this] { OnLvnItemchangedScreensaverList(m_screensaverList->GetSelectedIndex(), 0); });
        // Qt delivers the mouse events of an item view to its viewport, so a filter on the list
        // itself would miss clicks on empty space.
        m_screensaverList->viewport()->installEventFilter(this);
    }
}

CScreensaverSelectionDialog::~CScreensaverSelectionDialog()
{
    // Has no effect after done(); it covers a dialog that is destroyed without having been closed.
    OnDestroy();
}

bool CScreensaverSelectionDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    setWindowIcon(LoadIconResource(IDI_SCREENSAVERS));

    // The group box and the list grow with the dialog, Help and Close follow
    // its bottom-right corner; the template keeps it from getting smaller
    // than it opens.
    m_resizer.Init(this);
    m_resizer.AddControl(IDC_SCREENSAVER_LIST_GROUP, kResizeFixed, kResizeBottomRight);
    m_resizer.AddControl(IDC_SCREENSAVER_LIST, kResizeFixed, kResizeBottomRight);
    m_resizer.AddControl(IDC_HELP_BUTTON, kResizeBottomRight, kResizeBottomRight);
    m_resizer.AddControl(IDCANCEL, kResizeBottomRight, kResizeBottomRight);

    m_preview.Attach(m_monitorPicture, m_previewFrame);

    if (m_screensaverList) {
        m_screensaverList->InsertColumn(0, LoadResString(IDS_AVAILABLE_SCREENSAVERS),
                                        m_screensaverList->viewport()->width());
        // The only column always spans the list.
        m_screensaverList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        // With sorting on, row numbers would stop matching m_installed and a check would be stored
        // for the wrong screensaver.
        m_screensaverList->setSortingEnabled(false);
    }

    FillThemeListCombo();
    if (m_themeListCombo) {
        // Replaces the choice FillThemeListCombo made. setCurrentIndex does not emit activated,
        // which Qt sends only for a choice by the user, so the list is loaded explicitly below.
        const int found = FindComboPrefix(m_themeListCombo, GetActiveScreensaverThemeList());
        m_themeListCombo->setCurrentIndex(found >= 0 ? found : (m_themeListCombo->count() > 0 ? 0 : -1));
    }

    EnumerateInstalledScreensavers(m_installed);
    m_themeList.entries.clear();
    m_themeList.Load(GetSelectedThemeListName());
    ApplyScreensaverThemeList(m_installed, m_themeList);

    FillScreensaverList();
    UpdateControlStates();
    m_initialized = true;
    return true;
}

void CScreensaverSelectionDialog::DoDataExchange(DataExchange&)
{
    // The controls are bound in the constructor; no values are exchanged.
}

QString CScreensaverSelectionDialog::GetSelectedThemeListName() const
{
    if (!m_themeListCombo || m_themeListCombo->currentIndex() < 0)
        return QString();
    return m_themeListCombo->currentText();
}

QList<int> CScreensaverSelectionDialog::GetSelectedItems() const
{
    return m_screensaverList ? m_screensaverList->GetSelectedIndexes() : QList<int>();
}

void CScreensaverSelectionDialog::FillThemeListCombo()
{
    if (!m_themeListCombo)
        return;
    // Must be read before clear(), which drops the current text. While nothing is selected the
    // name is empty, and the first entry is taken, or -1 when there are no lists.
    const QString remembered = GetSelectedThemeListName();
    QStringList names;
    GetScreensaverThemeListNames(m_screensavers, names);
    m_themeListCombo->clear();
    for (const QString& name : std::as_const(names))
        AddComboString(m_themeListCombo, name);
    const int found = remembered.isEmpty() ? -1 : FindComboPrefix(m_themeListCombo, remembered);
    m_themeListCombo->setCurrentIndex(found >= 0 ? found : (m_themeListCombo->count() > 0 ? 0 : -1));
}

void CScreensaverSelectionDialog::FillScreensaverList()
{
    if (!m_screensaverList)
        return;
    // SetCheck could otherwise report a change, and the handler would save from half-filled rows
    // and move the preview.
    m_filling = true;
    const int wanted = static_cast<int>(m_installed.size());
    // Rows are added or removed at the end instead of clearing the list. With 5 rows and 3 wanted,
    // rows 4 and 3 go; when only the theme list changes, the count stays equal and no row is
    // removed, so the selection is kept.
    while (m_screensaverList->GetItemCount() > wanted)
        m_screensaverList->DeleteItem(m_screensaverList->GetItemCount() - 1);
    while (m_screensaverList->GetItemCount() < wanted)
        m_screensaverList->InsertItem(m_screensaverList->GetItemCount(), QString());
    for (int i = 0; i < wanted; ++i) {
        m_screensaverList->SetItemText(i, 0, m_installed[i].displayName);
        m_screensaverList->SetCheck(i, m_installed[i].active);
    }
    m_filling = false;
}

void CScreensaverSelectionDialog::UpdateControlStates()
{
    const bool one = GetSelectedItems().size() == 1;
    if (QWidget* settings = Item(IDC_SCREENSAVER_SETTINGS))
        settings->setEnabled(one);
    if (QWidget* preview = Item(IDC_PREVIEW_BUTTON))
        preview->setEnabled(one);
}

void CScreensaverSelectionDialog::OnCbnSelchangeThemeList()
{
    // The installed screensavers stay those read at the start; only their
    // check boxes follow the chosen list. The preview goes on.
    m_themeList.entries.clear();
    m_themeList.Load(GetSelectedThemeListName());
    ApplyScreensaverThemeList(m_installed, m_themeList);
    FillScreensaverList();
    UpdateControlStates();
}

void CScreensaverSelectionDialog::OnLvnItemchangedScreensaverList(int row, int subItem)
{
    if (m_filling || m_destroyed)
        return;
    UpdateControlStates();
    // A row past the end, such as 3 with three screensavers installed, belongs to no screensaver
    // and resets the preview; a negative row only refreshes the buttons.
    if (subItem != 0 || row < 0 || row >= m_installed.size()) {
        // Nothing is selected any more: the preview of the row that lost the
        // selection goes on, as the row itself did not change.
        if (row < 0)
            return;
        m_previewIndex = -1;
        StartPreview();
        UpdateControlStates();
        return;
    }
    const bool checked = m_screensaverList->GetCheck(row);
    // Selection changes arrive here too, with the box untouched; comparing with the stored flag
    // keeps them from rewriting the file. The flag is updated first, so a repeated signal finds no
    // difference.
    if (checked != m_installed[row].active) {
        m_installed[row].active = checked;
        CollectCheckedScreensavers();
        SaveThemeList();
    }
    // The second of two signals for one click finds the index already set and does not restart the
    // preview. Ticking a box in another row moves the preview there as well.
    if (row != m_previewIndex) {
        m_previewIndex = row;
        StartPreview();
        UpdateControlStates();
    }
}

bool CScreensaverSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click on no row: the list clears its selection and the preview ends.
    if (m_screensaverList && watched == m_screensaverList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The event comes from the viewport, so its position is already in the coordinates itemAt
        // expects. The event is still passed on below.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_screensaverList->itemAt(mouse->position().toPoint()))
            OnNMClickScreensaverList();
    }
    return ResourceDialog::eventFilter(watched, event);
}

void CScreensaverSelectionDialog::OnNMClickScreensaverList()
{
    if (m_filling || m_destroyed)
        return;
    {
        // Without the block, clearSelection would re-enter the selection handler; the buttons are
        // updated below instead.
        const QSignalBlocker block(m_screensaverList);
        m_screensaverList->clearSelection();
    }
    m_previewIndex = -1;
    StartPreview();
    UpdateControlStates();
}

// Despite its name this stores the unchecked rows. With three installed and only the second
// unchecked, the entries hold just the second; with all checked they are empty.
void CScreensaverSelectionDialog::CollectCheckedScreensavers()
{
    // The list file names the screensavers that do not take part; disabled
    // entries that match no installed screensaver are dropped here.
    m_themeList.entries.clear();
    for (int i = 0; i < m_installed.size(); ++i) {
        if (!m_screensaverList->GetCheck(i))
            m_themeList.AddPath(m_installed[i]);
    }
}

void CScreensaverSelectionDialog::SaveThemeList()
{
    // After a failure the box and its flag keep the new state. The next change rebuilds the
    // entries from all boxes, so it also carries the change that was not saved.
    if (!m_themeList.Save(GetSelectedThemeListName()))
        ShowMessageBox(this, LoadResString(IDS_SCREENSAVER_LIST_NOT_SAVED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
}

void CScreensaverSelectionDialog::StartPreview()
{
    m_preview.Start(PreviewedPath());
}

QString CScreensaverSelectionDialog::PreviewedPath() const
{
    if (m_previewIndex < 0 || m_previewIndex >= m_installed.size())
        return {};
    return m_installed[m_previewIndex].path;
}

void CScreensaverSelectionDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_SCREENSAVER_SETTINGS:
        OnBnClickedSettings();
        break;
    case IDC_PREVIEW_BUTTON:
        OnBnClickedPreview();
        break;
    default:
        ResourceDialog::OnCommand(id);
    }
}

void CScreensaverSelectionDialog::OnBnClickedSettings()
{
    // The embedded preview goes on running beside the settings.
    CScreensaverPreviewHost::ShowSettings(PreviewedPath(), this);
}

// m_previewIndex stays as it is, so selecting the same row again does not restart the embedded
// preview. A click on empty space resets the index to -1, after which that row can be previewed
// again.
void CScreensaverSelectionDialog::OnBnClickedPreview()
{
    // The test runs full screen; the embedded preview stays stopped until
    // another row is previewed.
    m_preview.Test(PreviewedPath());
}

void CScreensaverSelectionDialog::done(int result)
{
    // The preview is stopped and the signals are cut before the base class closes the dialog.
    // m_destroyed is never reset, so one object serves for one run only.
    OnDestroy();
    ResourceDialog::done(result);
}

void CScreensaverSelectionDialog::OnDestroy()
{
    if (m_destroyed)
        return;
    // Set before the steps below, so that a handler they trigger returns at once.
    m_destroyed = true;
    // The controls go after this object: nothing they report reaches it.
    for (QObject* child : children())
        child->disconnect(this);
    // An event filter is not a connection, so the disconnect above does not remove it.
    if (m_screensaverList)
        m_screensaverList->viewport()->removeEventFilter(this);
    m_themeList.entries.clear();
    m_preview.Stop();
}
