// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/settings/SettingsPageNewVersions.h"

#include <iterator>

#include <QComboBox>
#include <QRadioButton>

#include "OrvelaResourceIds.h"
#include "engine/settings/Settings.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"

namespace {
// Shows and stores whether new versions are checked for automatically, and how many days lie
// between checks. The constructor wires the two mode buttons and fills the combo, LoadData brings
// the settings into the controls and SaveData writes them back. UpdateControlStates runs after a
// load and after a click on a mode button, so the enabled controls follow the chosen mode. A combo
// position is an index into this array, so filling, loading and saving all depend on its order.
constexpr int kDayChoices[] = {7, 15, 30, 60};
} // namespace

CSettingsPageNewVersions::CSettingsPageNewVersions(QWidget* parent)
    : CPrefPageBaseDialog(IDD_SETTINGS_NEW_VERSIONS, parent)
{
    for (int id : {IDC_CHECK_AUTO, IDC_CHECK_MANUALLY}) {
        if (auto* radio = Item<QRadioButton>(id))
            connect(radio, &QRadioButton::clicked, this, [this] { OnBnClickedCheckMode(); });
    }
    // The choices exist from the start, so that the page can be loaded and
    // saved before it was ever shown.
    if (auto* combo = Item<QComboBox>(IDC_DAYS)) {
        const QString format = LoadResString(IDS_DAYS_FORMAT);
        for (int days : kDayChoices)
            combo->addItem(FormatString(format, days));
        combo->setCurrentIndex(0);
    }
}

bool CSettingsPageNewVersions::LoadData()
{
    const bool automatic = GetProfileInt(Setting::Settings::NewVersionsCheckAuto) != 0;
    if (auto* radio = Item<QRadioButton>(automatic ? IDC_CHECK_AUTO : IDC_CHECK_MANUALLY))
        radio->setChecked(true);
    const int days = GetProfileInt(Setting::Settings::NewVersionsCheckXDays);
    int index = 1; // any other number of days counts as 15
    // A stored 30 gives index 2; a stored 10 matches nothing, so the index stays 1.
    for (int i = 0; i < int(std::size(kDayChoices)); ++i) {
        if (kDayChoices[i] == days)
            index = i;
    }
    if (auto* combo = Item<QComboBox>(IDC_DAYS))
        combo->setCurrentIndex(index);
    // QRadioButton::clicked does not fire for setChecked, so the states must be set here by hand.
    UpdateControlStates();
    return true;
}

bool CSettingsPageNewVersions::SaveData()
{
    auto* automatic = Item<QRadioButton>(IDC_CHECK_AUTO);
    // Only the automatic button is read: if it is unchecked or absent, 0 is stored, which means
    // manual.
    WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, automatic && automatic->isChecked() ? 1 : 0);
    auto* combo = Item<QComboBox>(IDC_DAYS);
    const int index = combo ? combo->currentIndex() : -1;
    // Without a combo or a selection the index is -1, and the stored number of days stays as it
    // was. The days are written in manual mode too.
    if (index >= 0 && index < int(std::size(kDayChoices)))
        WriteProfileInt(Setting::Settings::NewVersionsCheckXDays, kDayChoices[index]);
    return true;
}

void CSettingsPageNewVersions::UpdateControlStates()
{
    auto* automatic = Item<QRadioButton>(IDC_CHECK_AUTO);
    const bool on = automatic && automatic->isChecked();
    for (int id : {IDC_CHECK_EVERY_LABEL, IDC_DAYS, IDC_INTERNET_NOTICE}) {
        if (QWidget* control = Item(id))
            control->setEnabled(on);
    }
    if (QWidget* hint = Item(IDC_MANUAL_HINT))
        hint->setEnabled(!on);
}
