// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/dialogs/settings/PrefPageBaseDialog.h"

// Settings page "General": whether the start at log-on goes on.
class CSettingsPageGeneral : public CPrefPageBaseDialog
{
    Q_OBJECT
  public:
    explicit CSettingsPageGeneral(QWidget* parent = nullptr);

    bool IsDataValid() override { return true; }
    bool LoadData() override;
    bool SaveData() override;
};
