// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/wizard/NewInstallIntroPage.h"

#include "OrvelaResourceIds.h"

// Offers Next alone each time the page comes to the front, since no page precedes it to go back
// to.
CNewInstallIntroPage::CNewInstallIntroPage(QWidget* parent) : CWizardPage(IDD_NEW_INSTALL_INTRO, parent) {}

bool CNewInstallIntroPage::OnSetActive()
{
    SetWizardButtons(PSWIZB_NEXT);
    return CWizardPage::OnSetActive();
}
