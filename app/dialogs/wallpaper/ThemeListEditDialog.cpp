// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/ThemeListEditDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameIds.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"

namespace {

// Fills a theme-list combo with the wallpaper theme lists, sorted without
// regard to case as a sorted combo keeps them, then selects the first name
// that begins with the active list's name (any case), else the first item.
// Fires no change signal.
void FillWallpaperThemeListCombo(QComboBox* combo)
{
    const QSignalBlocker block(combo);
    const QString previous = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    QStringList names;
    GetWallpaperThemeListNames(names);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    combo->clear();
    combo->addItems(names);
    const int again = combo->findText(previous, Qt::MatchFixedString);
    combo->setCurrentIndex(again >= 0 ? again : (combo->count() > 0 ? 0 : -1));
    // The combo's select-string search: the first item, in sorted order,
    // that begins with the text, in any case.
    const int active = combo->findText(GetActiveWallpaperThemeList(), Qt::MatchStartsWith);
    combo->setCurrentIndex(active >= 0 ? active : (combo->count() > 0 ? 0 : -1));
}

// The first popup of a menu resource as a menu whose items only report their
// command (the menu buttons' menus): each action carries its command id as
// data. Null when the resource is missing.
QMenu* BuildMenuButtonMenu(int menuId, QWidget* parent)
{
    const std::optional<ResMenu> menu = LoadResMenu(menuId);
    if (!menu || menu->items.isEmpty() || menu->items.first().kind != ResMenuItem::Popup)
        return nullptr;
    const ResMenuItem& popup = menu->items.first();
    auto* result = new QMenu(popup.text, parent);
    for (const ResMenuItem& item : popup.children) {
        if (item.kind == ResMenuItem::Separator) {
            result->addSeparator();
        } else if (item.kind == ResMenuItem::Item) {
            QAction* action = result->addAction(item.text);
            action->setData(item.id);
            action->setObjectName(QString::number(item.id));
            action->setEnabled(!item.grayed);
        }
    }
    return result;
}

} // namespace

CThemeListEditDialog::CThemeListEditDialog(CEngineState& state, int idd, const ListControls& controls, QWidget* parent)
    : ResourceDialog(idd, parent), m_state(state), m_controls(controls)
{
    SetHelpButton(IDC_HELP_BUTTON);
    m_themeListCombo = Item<QComboBox>(controls.themeList);
    m_entryList = Item<ReportListView>(controls.entryList);
    m_addButton = Item<MenuButton>(controls.add);
    m_deleteButton = Item<QPushButton>(controls.remove);
    m_upButton = Item<QPushButton>(controls.moveUp);
    m_downButton = Item<QPushButton>(controls.moveDown);

    // No button is the default one: Enter is the dialog's OK, as the
    // template has no OK button (a focused button still takes Enter).
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    if (m_themeListCombo)
        connect(m_themeListCombo, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeThemeList(); });
    if (m_addButton)
        connect(m_addButton, &QPushButton::clicked, this, [this] { OnBnClickedAdd(); });
    if (m_entryList) {
        connect(m_entryList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });
        m_entryList->installEventFilter(this);
        m_entryList->viewport()->installEventFilter(this);
    }
}

CThemeListEditDialog::~CThemeListEditDialog() = default;

void CThemeListEditDialog::InitListControls(int addMenuId, std::span<const ControlAnchor> ownAnchors)
{
    // The list grows with the dialog; its buttons stay below it, Help and
    // Cancel in the bottom-right corner.
    m_resizer.Init(this);
    const ControlAnchor sharedAnchors[] = {
        {m_controls.entryList, kResizeFixed, kResizeBottomRight},
        {m_controls.add, kResizeBottom, kResizeBottom},
        {m_controls.remove, kResizeBottom, kResizeBottom},
        {m_controls.moveUp, kResizeBottom, kResizeBottom},
        {m_controls.moveDown, kResizeBottom, kResizeBottom},
        {IDC_HELP_BUTTON, kResizeBottomRight, kResizeBottomRight},
        {IDCANCEL, kResizeBottomRight, kResizeBottomRight},
    };
    for (const ControlAnchor& anchor : sharedAnchors)
        m_resizer.AddControl(anchor.id, anchor.topLeftMode, anchor.bottomRightMode);
    for (const ControlAnchor& anchor : ownAnchors)
        m_resizer.AddControl(anchor.id, anchor.topLeftMode, anchor.bottomRightMode);

    m_addMenu = BuildMenuButtonMenu(addMenuId, this);
    if (m_addButton)
        m_addButton->SetMenu(m_addMenu);

    m_boldFont.CreateForGroupBoxes(this);
    m_minimumSize = size();
    setMinimumSize(m_minimumSize);
}

void CThemeListEditDialog::ShowFirstThemeList()
{
    LoadThemeLists();
    AfterThemeListLoaded();
    FillList();
    UpdateControlStates();
    m_bInitialized = true;
}

void CThemeListEditDialog::LoadThemeLists()
{
    FillWallpaperThemeListCombo(m_themeListCombo);
    LoadSelectedThemeList();
}

QString CThemeListEditDialog::GetSelectedThemeListName() const
{
    if (!m_themeListCombo || m_themeListCombo->currentIndex() < 0)
        return QString();
    return m_themeListCombo->currentText();
}

QList<int> CThemeListEditDialog::GetSelectedItems() const
{
    return m_entryList ? m_entryList->GetSelectedIndexes() : QList<int>();
}

void CThemeListEditDialog::LoadSelectedThemeList()
{
    // A fresh copy; a file that cannot be read leaves its part empty.
    m_editedList.Load(GetSelectedThemeListName());
}

void CThemeListEditDialog::FillList()
{
    if (!m_entryList)
        return;
    m_bFilling = true;
    // The rows are reused: those that remain keep their selection.
    const int count = EntryCount();
    for (int row = m_entryList->GetItemCount() - 1; row >= count; --row)
        m_entryList->DeleteItem(row);
    while (m_entryList->GetItemCount() < count)
        m_entryList->InsertItem(m_entryList->GetItemCount(), QString());
    for (int i = 0; i < count; ++i)
        FillRow(i);
    m_bFilling = false;
}

void CThemeListEditDialog::UpdateControlStates()
{
    const QList<int> selected = GetSelectedItems();
    const int rows = m_entryList ? m_entryList->GetItemCount() : 0;
    const bool single = selected.size() == 1;
    if (m_deleteButton)
        m_deleteButton->setEnabled(!selected.isEmpty());
    if (m_upButton)
        m_upButton->setEnabled(single && selected.first() != 0);
    if (m_downButton)
        m_downButton->setEnabled(single && selected.first() != rows - 1);
}

void CThemeListEditDialog::ReportSaveFailure()
{
    ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_SAVED), LoadResString(IDS_ERROR_CAPTION), MsgIcon::Error);
}

void CThemeListEditDialog::MarkIfActiveThemeList()
{
    if (GetSelectedThemeListName().compare(m_state.Wallpapers().GetActiveThemeListName(), Qt::CaseInsensitive) == 0)
        m_bActiveListEdited = true;
}

void CThemeListEditDialog::AfterEntriesChanged()
{
    // A failed save does not stop the rest: the rows show the change.
    if (!SaveEntries())
        ReportSaveFailure();
    FillList();
    UpdateControlStates();
    MarkIfActiveThemeList();
}

void CThemeListEditDialog::OnCbnSelchangeThemeList()
{
    LoadSelectedThemeList();
    FillList();
    AfterThemeListLoaded();
    UpdateControlStates();
    ShowSelectedEntry();
}

void CThemeListEditDialog::OnListSelectionChanged()
{
    if (m_bFilling || !m_bInitialized)
        return;
    ShowSelectedEntry();
    UpdateControlStates();
}

void CThemeListEditDialog::OnBnClickedDelete()
{
    const QList<int> selected = GetSelectedItems();
    if (selected.isEmpty())
        return;
    RemoveEntries(selected);
    AfterEntriesChanged();
    AfterEntriesRemoved();
}

void CThemeListEditDialog::MoveSelected(int direction)
{
    const QList<int> selected = GetSelectedItems();
    if (selected.size() != 1)
        return;
    const int row = selected.first();
    const int target = row + direction;
    if (target < 0 || target >= EntryCount() || !m_entryList || target >= m_entryList->GetItemCount())
        return;
    // The selection moves with the entry; the notifications of that move are
    // not the user's and are ignored.
    m_bFilling = true;
    MoveEntry(row, direction);
    m_entryList->SelectItem(target, true);
    AfterEntriesChanged();
    ShowSelectedEntry();
    m_bFilling = false;
}

void CThemeListEditDialog::OnCommand(int id)
{
    if (id == m_controls.remove)
        OnBnClickedDelete();
    else if (id == m_controls.moveUp)
        MoveSelected(-1);
    else if (id == m_controls.moveDown)
        MoveSelected(+1);
    else
        ResourceDialog::OnCommand(id);
}

bool CThemeListEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_entryList && (watched == m_entryList || watched == m_entryList->viewport()) &&
        event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            OnBnClickedDelete();
            return true;
        }
    }
    return ResourceDialog::eventFilter(watched, event);
}

void CThemeListEditDialog::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    if (m_bInitialized)
        FitColumnsToList();
}

int CThemeListEditDialog::ListClientWidth(const ReportListView* list)
{
    int width = list->maximumViewportSize().width();
    if (list->verticalScrollBar() && list->verticalScrollBar()->isVisible())
        width -= list->verticalScrollBar()->width();
    return std::max(width, 0);
}

void CThemeListEditDialog::done(int result)
{
    m_editedList = CWallpaperThemeList();
    ResourceDialog::done(result);
}
