// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/ui/ResourceDialog.h"

// One page of the settings dialog: a child dialog that fills its controls
// from the settings store and writes them back. Enter inside a page does
// nothing of its own and Escape cancels the whole settings dialog.
class CPrefPageBaseDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CPrefPageBaseDialog(int templateId, QWidget* parent = nullptr);

    // May the page be left or saved.
    virtual bool IsDataValid() = 0;
    // Fills the controls from the settings store.
    virtual bool LoadData() = 0;
    // Writes the controls to the settings store.
    virtual bool SaveData() = 0;

  protected:
    void OnOK() override {}
    void OnCancel() override;
};
