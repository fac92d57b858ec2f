// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/wizard/WizardPage.h"

// First page of the first-run wizard: what the wizard is for.
class CNewInstallIntroPage : public CWizardPage
{
    Q_OBJECT
  public:
    explicit CNewInstallIntroPage(QWidget* parent = nullptr);
    bool OnSetActive() override;
};
