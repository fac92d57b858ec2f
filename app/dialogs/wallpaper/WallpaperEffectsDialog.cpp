// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/WallpaperEffectsDialog.h"

#include <algorithm>
#include <functional>

#include <QKeyEvent>
#include <QLineEdit>

#include "OrvelaResourceIds.h"
#include "engine/settings/Settings.h"
#include "lib/FileHelpers.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/UpDownControl.h"

namespace {

constexpr int kProbabilityColumnWidth = 100;
constexpr int kNewEffectProbability = 100;

} // namespace

CWallpaperEffectsDialog::CWallpaperEffectsDialog(CEngineState& state, QWidget* parent)
    : CThemeListEditDialog(
          state, IDD_WALLPAPER_EFFECTS,
          {IDC_EDITED_THEME_LIST, IDC_EFFECT_LIST, IDC_ADD_EFFECT, IDC_DELETE_EFFECTS, IDC_MOVE_UP, IDC_MOVE_DOWN},
          parent)
{
    m_probabilityLabel = Item(IDC_PROBABILITY_LABEL);
    m_probabilityEdit = Item<QLineEdit>(IDC_PROBABILITY);
    m_probabilitySpin = Item<UpDownControl>(IDC_PROBABILITY_SPIN);

    if (m_probabilityEdit)
        connect(m_probabilityEdit, &QLineEdit::textChanged, this, [this] { OnEnChangeProbability(); });
}

CWallpaperEffectsDialog::~CWallpaperEffectsDialog() = default;

void CWallpaperEffectsDialog::DoDataExchange(DataExchange& dx)
{
    dx.Int(IDC_PROBABILITY, m_nProbability, 0, 100);
}

bool CWallpaperEffectsDialog::OnInitDialog()
{
    // Puts 0 into the edit; the probability handler waits for the end of the
    // set-up.
    CThemeListEditDialog::OnInitDialog();
    if (m_probabilitySpin)
        m_probabilitySpin->SetRange(0, 100);

    const ControlAnchor anchors[] = {
        {IDC_EDITED_THEME_LIST, kResizeFixed, kResizeRight},
        {IDC_EFFECT_LIST_GROUP, kResizeFixed, kResizeBottomRight},
        // The probability controls stay beside the button row, so the list
        // never grows over them.
        {IDC_PROBABILITY_LABEL, kResizeBottom, kResizeBottom},
        {IDC_PROBABILITY, kResizeBottom, kResizeBottom},
        {IDC_PROBABILITY_SPIN, kResizeBottom, kResizeBottom},
    };
    InitListControls(IDR_ADD_EFFECT_MENU, anchors);

    if (m_entryList) {
        const int width = ListClientWidth(m_entryList);
        m_entryList->InsertColumn(0, LoadResString(IDS_NAME_COLUMN), width - kProbabilityColumnWidth);
        m_entryList->InsertColumn(1, LoadResString(IDS_PROBABILITY_COLUMN), kProbabilityColumnWidth);
    }

    ShowFirstThemeList();
    return true;
}

int CWallpaperEffectsDialog::EntryCount() const
{
    return int(m_editedList.effects.size());
}

void CWallpaperEffectsDialog::FillRow(int row)
{
    const CWallpaperEffect& effect = m_editedList.effects[row];
    m_entryList->SetItemText(row, 0, GetEffectDisplayName(effect.type));
    m_entryList->SetItemText(row, 1, IntToString(effect.probability) + QLatin1Char('%'));
}

void CWallpaperEffectsDialog::UpdateControlStates()
{
    CThemeListEditDialog::UpdateControlStates();
    // The probability controls show the one selected effect's value.
    const bool single = GetSelectedItems().size() == 1;
    for (QWidget* control :
         {m_probabilityLabel, static_cast<QWidget*>(m_probabilityEdit), static_cast<QWidget*>(m_probabilitySpin)}) {
        if (control)
            control->setVisible(single);
    }
}

void CWallpaperEffectsDialog::ShowSelectedProbability()
{
    const QList<int> selected = GetSelectedItems();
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

bool CWallpaperEffectsDialog::SaveEntries()
{
    return m_editedList.SaveEffects(GetSelectedThemeListName());
}

void CWallpaperEffectsDialog::OnBnClickedAdd()
{
    if (!m_addButton)
        return;
    const int command = m_addButton->MenuResult();
    if (command < ID_EFFECT_BLUR || command > ID_EFFECT_WEAVE)
        return; // the menu closed without a choice
    // A new effect comes last, applied every time; the selection stays. The
    // menu's commands follow the effect types, Blur (type 1) first.
    m_editedList.effects.append(CWallpaperEffect(command - (ID_EFFECT_BLUR - 1), kNewEffectProbability));
    AfterEntriesChanged();
}

void CWallpaperEffectsDialog::RemoveEntries(const QList<int>& rows)
{
    QList<int> descending = rows;
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    for (int row : descending) {
        if (row < m_editedList.effects.size())
            m_editedList.effects.removeAt(row);
    }
}

void CWallpaperEffectsDialog::MoveEntry(int row, int direction)
{
    m_editedList.effects.swapItemsAt(row, row + direction);
}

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
    if (row != m_entryRow || !text.startsWith(m_entryText))
        m_probabilityBeforeEntry = effect.probability;
    m_entryRow = row;
    m_entryText = text;
    // A text that is not a whole number from 0 to 100 gets the validation
    // message, and the effect keeps the probability it had before the entry
    // began: the numbers stored on the way ("15" of "150") do not stay.
    if (!UpdateData(true)) {
        if (effect.probability != m_probabilityBeforeEntry) {
            effect.probability = m_probabilityBeforeEntry;
            AfterEntriesChanged();
        }
        return;
    }
    effect.probability = m_nProbability;
    AfterEntriesChanged();
}

void CWallpaperEffectsDialog::FitColumnsToList()
{
    if (!m_entryList || m_entryList->columnCount() < 2)
        return;
    m_entryList->setColumnWidth(0, ListClientWidth(m_entryList) - kProbabilityColumnWidth);
    m_entryList->setColumnWidth(1, kProbabilityColumnWidth);
}

bool RunWallpaperEffectsDialog(CEngineState& state, QWidget* parent)
{
    CWallpaperEffectsDialog dialog(state, parent);
    dialog.DoModal();
    return dialog.ActiveListEdited();
}
