// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/WizardPage.h"

// First page of the first-run wizard: what the wizard is for.
class CNewInstallIntroPage : public CWizardPage
{
    Q_OBJECT
  public:
    static constexpr int kDialogId = 1007;
    explicit CNewInstallIntroPage(QWidget* parent = nullptr) : CWizardPage(kDialogId, parent) {}
    bool OnSetActive() override;
};
