// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/PrefPageBaseDialog.h"

// Settings page "New versions": the automatic version check and how many
// days lie between two checks.
class CSettingsPageNewVersions : public CPrefPageBaseDialog
{
    Q_OBJECT
  public:
    static constexpr int kDialogId = 1017;
    static constexpr int kIdCheckAuto = 2012;
    static constexpr int kIdCheckManually = 2019;
    static constexpr int kIdDays = 2013;
    static constexpr int kIdCheckEveryLabel = 2077;
    static constexpr int kIdManualHint = 2087;
    static constexpr int kIdInternetNotice = 2088;

    explicit CSettingsPageNewVersions(QWidget* parent = nullptr);

    bool IsDataValid() override { return true; }
    bool LoadData() override;
    bool SaveData() override;

  private:
    void UpdateControlStates();
    void OnBnClickedCheckMode() { UpdateControlStates(); }
};
