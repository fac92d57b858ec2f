// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/dialogs/settings/PrefPageBaseDialog.h"

// Settings page "New versions": the automatic version check and how many
// days lie between two checks.
class CSettingsPageNewVersions : public CPrefPageBaseDialog
{
    Q_OBJECT
  public:
    explicit CSettingsPageNewVersions(QWidget* parent = nullptr);

    bool IsDataValid() override { return true; }
    bool LoadData() override;
    bool SaveData() override;

  private:
    void UpdateControlStates();
    void OnBnClickedCheckMode() { UpdateControlStates(); }
};
