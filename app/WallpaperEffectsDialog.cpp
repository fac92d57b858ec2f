// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/WallpaperEffectsDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "app/ControlIds.h"
#include "app/WallpaperImagesDialog.h"
#include "engine/Settings.h"
#include "engine/WallpaperManager.h"
#include "lib/FileHelpers.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/UpDownControl.h"

namespace {

// Controls of the dialog.
constexpr int IDC_THEME_LIST = 2128;
constexpr int IDC_EFFECT_LIST_GROUP = 2075;
constexpr int IDC_EFFECT_LIST = 2021;
constexpr int IDC_ADD = 2001;
constexpr int IDC_DELETE = 2015;
constexpr int IDC_MOVE_UP = 2037;
constexpr int IDC_MOVE_DOWN = 2036;
constexpr int IDC_PROBABILITY_LABEL = 2094;
constexpr int IDC_PROBABILITY = 2044;
constexpr int IDC_PROBABILITY_SPIN = 2064;

// Menu and strings.
constexpr int IDR_ADD_EFFECT_MENU = 105;
constexpr int ID_FIRST_EFFECT_COMMAND = 32003; // Blur; the type is the id minus 32002
constexpr int ID_LAST_EFFECT_COMMAND = 32015;  // Weave
constexpr int IDS_NAME_COLUMN = 5050;
constexpr int IDS_PROBABILITY_COLUMN = 5051;

// The probability column keeps this width; the name column takes what is left.
constexpr int kProbabilityColumnWidth = 100;
constexpr int kNewEffectProbability = 100;

// Width the columns can share. maximumViewportSize takes no account of a visible scroll bar, so
// its width comes off: 400 with a bar of 15 gives 385, and the name column then gets 285.
int ListClientWidth(const ReportListView* list)
{
    int width = list->maximumViewportSize().width();
    if (list->verticalScrollBar() && list->verticalScrollBar()->isVisible())
        width -= list->verticalScrollBar()->width();
    return std::max(width, 0);
}

} // namespace

// Looks the controls up once and connects their signals. The pointers are tested before use, so a
// missing control drops its own function and not the whole dialog.
CWallpaperEffectsDialog::CWallpaperEffectsDialog(QWidget* parent) : ResourceDialog(IDD, parent)
{
    SetHelpButton(IDC_HELP_BUTTON);
    m_themeListCombo = Item<QComboBox>(IDC_THEME_LIST);
    m_effectList = Item<ReportListView>(IDC_EFFECT_LIST);
    m_addButton = Item<MenuButton>(IDC_ADD);
    m_deleteButton = Item<QPushButton>(IDC_DELETE);
    m_upButton = Item<QPushButton>(IDC_MOVE_UP);
    m_downButton = Item<QPushButton>(IDC_MOVE_DOWN);
    m_probabilityLabel = Item(IDC_PROBABILITY_LABEL);
    m_probabilityEdit = Item<QLineEdit>(IDC_PROBABILITY);
    m_probabilitySpin = Item<UpDownControl>(IDC_PROBABILITY_SPIN);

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
    if (m_probabilityEdit)
        connect(m_probabilityEdit, &QLineEdit::textChanged, this, [this] { OnEnChangeProbability(); });
    if (m_effectList) {
        connect(m_effectList, &QTreeWidget::itemSelectionChanged, this, [this] { OnLvnItemchangedEffectList(); });
        m_effectList->installEventFilter(this);
        // Key presses can reach either the list or its viewport, so eventFilter watches both.
        m_effectList->viewport()->installEventFilter(this);
    }
}

CWallpaperEffectsDialog::~CWallpaperEffectsDialog() = default;

void CWallpaperEffectsDialog::DoDataExchange(DataExchange& dx)
{
    // The range makes UpdateData(true) fail for a number outside 0 to 100; OnEnChangeProbability
    // relies on that to refuse an entry.
    dx.Int(IDC_PROBABILITY, m_nProbability, 0, 100);
}

bool CWallpaperEffectsDialog::OnInitDialog()
{
    // Puts 0 into the edit; the probability handler waits for the end of the
    // set-up.
    ResourceDialog::OnInitDialog();
    if (m_probabilitySpin)
        m_probabilitySpin->SetRange(0, 100);

    m_resizer.Init(this);
    const std::pair<int, std::pair<int, int>> anchors[] = {
        {IDC_THEME_LIST, {kResizeFixed, kResizeRight}},
        {IDC_EFFECT_LIST_GROUP, {kResizeFixed, kResizeBottomRight}},
        {IDC_EFFECT_LIST, {kResizeFixed, kResizeBottomRight}},
        {IDC_ADD, {kResizeBottom, kResizeBottom}},
        {IDC_DELETE, {kResizeBottom, kResizeBottom}},
        {IDC_MOVE_UP, {kResizeBottom, kResizeBottom}},
        {IDC_MOVE_DOWN, {kResizeBottom, kResizeBottom}},
        {IDC_HELP_BUTTON, {kResizeBottomRight, kResizeBottomRight}},
        {IDCANCEL, {kResizeBottomRight, kResizeBottomRight}},
        // The probability controls stay beside the button row, so the list
        // never grows over them.
        {IDC_PROBABILITY_LABEL, {kResizeBottom, kResizeBottom}},
        {IDC_PROBABILITY, {kResizeBottom, kResizeBottom}},
        {IDC_PROBABILITY_SPIN, {kResizeBottom, kResizeBottom}},
    };
    for (const auto& [id, modes] : anchors)
        m_resizer.AddControl(id, modes.first, modes.second);

    m_addMenu = BuildWallpaperDialogMenu(IDR_ADD_EFFECT_MENU, this);
    if (m_addButton)
        m_addButton->SetMenu(m_addMenu);

    m_boldFont.CreateForGroupBoxes(this);
    // The size the dialog opens with is also its smallest one.
    m_minimumSize = size();
    setMinimumSize(m_minimumSize);

    if (m_effectList) {
        const int width = ListClientWidth(m_effectList);
        m_effectList->InsertColumn(0, LoadResString(IDS_NAME_COLUMN), width - kProbabilityColumnWidth);
        m_effectList->InsertColumn(1, LoadResString(IDS_PROBABILITY_COLUMN), kProbabilityColumnWidth);
    }

    // Filling the combo fires no change signal, so the selected list is loaded and shown here by
    // direct calls.
    FillWallpaperThemeListCombo(m_themeListCombo);
    LoadSelectedThemeList();
    FillEffectList();
    UpdateControlStates();
    // Set last: until then the probability, selection and resize handling does nothing, so changes
    // made by the set-up are not taken for the user's.
    m_bInitialized = true;
    return true;
}

QString CWallpaperEffectsDialog::GetSelectedThemeListName() const
{
    if (!m_themeListCombo || m_themeListCombo->currentIndex() < 0)
        return QString();
    return m_themeListCombo->currentText();
}

QList<int> CWallpaperEffectsDialog::GetSelectedItems() const
{
    return m_effectList ? m_effectList->GetSelectedIndexes() : QList<int>();
}

void CWallpaperEffectsDialog::LoadSelectedThemeList()
{
    // A fresh copy; a file that cannot be read leaves its part empty.
    m_editedList.Load(GetSelectedThemeListName());
}

void CWallpaperEffectsDialog::FillEffectList()
{
    if (!m_effectList)
        return;
    // Deleting a selected row changes the selection. The flag keeps OnLvnItemchangedEffectList
    // from acting while rows and effects do not match yet, so callers update the controls
    // themselves afterwards.
    m_bFilling = true;
    // The rows are reused: those that remain keep their selection.
    const int count = int(m_editedList.effects.size());
    // Surplus rows go from the end, so the remaining indexes hold: with 5 rows and 3 effects, rows
    // 4 and 3 are deleted.
    for (int row = m_effectList->GetItemCount() - 1; row >= count; --row)
        m_effectList->DeleteItem(row);
    while (m_effectList->GetItemCount() < count)
        m_effectList->InsertItem(m_effectList->GetItemCount(), QString());
    for (int i = 0; i < count; ++i) {
        const CWallpaperEffect& effect = m_editedList.effects[i];
        m_effectList->SetItemText(i, 0, GetEffectDisplayName(effect.type));
        m_effectList->SetItemText(i, 1, IntToString(effect.probability) + QLatin1Char('%'));
    }
    m_bFilling = false;
}

// Call it after FillEffectList, since the row count decides about Move down. With 3 rows, row 0
// can only move down and row 2 only up. Several selected rows can be deleted together but not
// moved, and they hide the probability controls, which work on one row.
void CWallpaperEffectsDialog::UpdateControlStates()
{
    const QList<int> selected = GetSelectedItems();
    const int rows = m_effectList ? m_effectList->GetItemCount() : 0;
    const bool single = selected.size() == 1;
    if (m_deleteButton)
        m_deleteButton->setEnabled(!selected.isEmpty());
    if (m_upButton)
        m_upButton->setEnabled(single && selected.first() != 0);
    if (m_downButton)
        m_downButton->setEnabled(single && selected.first() != rows - 1);
    for (QWidget* control :
         {m_probabilityLabel, static_cast<QWidget*>(m_probabilityEdit), static_cast<QWidget*>(m_probabilitySpin)}) {
        if (control)
            control->setVisible(single);
    }
}

void CWallpaperEffectsDialog::ShowSelectedProbability()
{
    const QList<int> selected = GetSelectedItems();
    // Without exactly one valid row the edit keeps its old text; UpdateControlStates hides it in
    // that case.
    if (selected.size() != 1 || selected.first() >= m_editedList.effects.size() || !m_probabilityEdit)
        return;
    const QString before = m_probabilityEdit->text();
    m_nProbability = m_editedList.effects[selected.first()].probability;
    UpdateData(false);
    // The edit reports a new text as the user's typing does, so the shown
    // value is stored again (unchanged) like any other.
    if (m_probabilityEdit->text() != before)
        OnEnChangeProbability();
}

// Writes under the name selected in the combo, so m_editedList must hold the copy loaded for that
// name.
void CWallpaperEffectsDialog::SaveEffects()
{
    if (!m_editedList.SaveEffects(GetSelectedThemeListName()))
        ReportWallpaperThemeListNotSaved(this);
}

// Only ever sets the flag: editing another list later does not take back that the active one was
// touched.
void CWallpaperEffectsDialog::MarkIfActiveThemeList()
{
    if (GetSelectedThemeListName().compare(theWallpaperManager.GetActiveThemeListName(), Qt::CaseInsensitive) == 0)
        m_bActiveListEdited = true;
}

// The common end of each edit: m_editedList is changed first, then this saves it and brings the
// rows and buttons in line. With one selected row, an added second one enables Move down here.
void CWallpaperEffectsDialog::AfterEffectsChanged()
{
    // A failed save does not stop the rest: the rows show the change.
    SaveEffects();
    FillEffectList();
    UpdateControlStates();
    MarkIfActiveThemeList();
}

// Replaces the edited copy without saving it, as each change was already written when it was made.
void CWallpaperEffectsDialog::OnCbnSelchangeThemeList()
{
    LoadSelectedThemeList();
    FillEffectList();
    UpdateControlStates();
    ShowSelectedProbability();
}

void CWallpaperEffectsDialog::OnBnClickedAdd()
{
    if (!m_addButton)
        return;
    const int command = m_addButton->MenuResult();
    if (command < ID_FIRST_EFFECT_COMMAND || command > ID_LAST_EFFECT_COMMAND)
        return; // the menu closed without a choice
    // A new effect comes last, applied every time; the selection stays.
    m_editedList.effects.append(CWallpaperEffect(command - (ID_FIRST_EFFECT_COMMAND - 1), kNewEffectProbability));
    AfterEffectsChanged();
}

void CWallpaperEffectsDialog::OnBnClickedDelete()
{
    QList<int> selected = GetSelectedItems();
    if (selected.isEmpty())
        return;
    // Highest row first, because each removal shifts the rows behind it: for rows 1 and 3,
    // removing 1 first would make the old row 4 the new row 3.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    for (int row : selected) {
        if (row < m_editedList.effects.size())
            m_editedList.effects.removeAt(row);
    }
    AfterEffectsChanged();
    // A row that stays selected may now hold another effect.
    ShowSelectedProbability();
}

// Swaps the selected effect with its neighbour, direction being -1 for up and +1 for down. Row 2
// moved up trades places with row 1; a move past either end is ignored.
void CWallpaperEffectsDialog::MoveSelected(int direction)
{
    const QList<int> selected = GetSelectedItems();
    if (selected.size() != 1)
        return;
    const int k = selected.first();
    const int n = k + direction;
    if (n < 0 || n >= m_editedList.effects.size())
        return;
    m_editedList.effects.swapItemsAt(k, n);
    // Comes after the swap, so a selection handler run by it already finds the moved effect at row
    // n. The list cannot be null here, as one selected row was found in it.
    m_effectList->SelectItem(n, true);
    AfterEffectsChanged();
}

// Stores a valid probability at each keystroke and undoes the whole entry when it turns invalid.
// Typing 150 over a selected 40 remembers 40 at "1", stores 1 and then 15, and at "150" puts 40
// back.
void CWallpaperEffectsDialog::OnEnChangeProbability()
{
    if (!m_bInitialized)
        return;
    const QList<int> selected = GetSelectedItems();
    if (selected.size() != 1 || selected.first() >= m_editedList.effects.size())
        return;
    const int row = selected.first();
    CWallpaperEffect& effect = m_editedList.effects[row];
    // A text that extends the previous one continues the same entry; any
    // other (a paste, a row shown, a spin step) starts a new one.
    const QString text = m_probabilityEdit ? m_probabilityEdit->text() : QString();
    // m_entryRow starts at -1, so the first entry always counts as new. The old value must be
    // taken before the new number is stored below.
    if (row != m_entryRow || !text.startsWith(m_entryText))
        m_probabilityBeforeEntry = effect.probability;
    m_entryRow = row;
    m_entryText = text;
    // A text that is not a whole number from 0 to 100 gets the validation
    // message, and the effect keeps the probability it had before the entry
    // began: the numbers stored on the way ("15" of "150") do not stay.
    if (!UpdateData(true)) {
        // When nothing was stored since the entry began, the row is already right and the file is
        // not written again.
        if (effect.probability != m_probabilityBeforeEntry) {
            effect.probability = m_probabilityBeforeEntry;
            AfterEffectsChanged();
        }
        return;
    }
    effect.probability = m_nProbability;
    AfterEffectsChanged();
}

void CWallpaperEffectsDialog::OnLvnItemchangedEffectList()
{
    if (m_bFilling || !m_bInitialized)
        return;
    // The edit gets its value before UpdateControlStates makes it visible.
    ShowSelectedProbability();
    UpdateControlStates();
}

void CWallpaperEffectsDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_DELETE:
        OnBnClickedDelete();
        break;
    case IDC_MOVE_UP:
        OnBnClickedMoveUp();
        break;
    case IDC_MOVE_DOWN:
        OnBnClickedMoveDown();
        break;
    default:
        ResourceDialog::OnCommand(id);
        break;
    }
}

// Delete pressed in the list works like the Delete button, and the event ends here. With a
// modifier held it goes on to the list as usual.
bool CWallpaperEffectsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_effectList && (watched == m_effectList || watched == m_effectList->viewport()) &&
        event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            OnBnClickedDelete();
            return true;
        }
    }
    return ResourceDialog::eventFilter(watched, event);
}

void CWallpaperEffectsDialog::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    // Resizes that arrive during set-up are skipped; OnInitDialog gives the columns their first
    // widths itself.
    if (m_bInitialized)
        FitColumnsToList();
}

void CWallpaperEffectsDialog::FitColumnsToList()
{
    if (!m_effectList || m_effectList->columnCount() < 2)
        return;
    m_effectList->setColumnWidth(0, ListClientWidth(m_effectList) - kProbabilityColumnWidth);
    m_effectList->setColumnWidth(1, kProbabilityColumnWidth);
}

void CWallpaperEffectsDialog::done(int result)
{
    // Just the copy is emptied; m_bActiveListEdited stays, because the caller reads it after the
    // dialog has closed.
    m_editedList = CWallpaperThemeList();
    ResourceDialog::done(result);
}

bool RunWallpaperEffectsDialog(QWidget* parent)
{
    CWallpaperEffectsDialog dialog(parent);
    dialog.DoModal();
    // The dialog object outlives DoModal, so its flag can still be read. The result of DoModal is
    // not used, since closing the dialog in any way keeps the saved changes.
    return dialog.ActiveListEdited();
}
