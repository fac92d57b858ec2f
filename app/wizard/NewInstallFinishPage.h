// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/wizard/WizardPage.h"

// Last page of the first-run wizard: where the program lives from now on.
class CNewInstallFinishPage : public CWizardPage
{
    Q_OBJECT
  public:
    explicit CNewInstallFinishPage(QWidget* parent = nullptr);
    bool OnSetActive() override;
};
