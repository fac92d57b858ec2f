// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/wizard/NewInstallFinishPage.h"

#include "OrvelaResourceIds.h"

// Offers Back and Finish whenever this page comes to the front, so the sheet shows Finish in place
// of Next.
CNewInstallFinishPage::CNewInstallFinishPage(QWidget* parent) : CWizardPage(IDD_NEW_INSTALL_FINISH, parent) {}

bool CNewInstallFinishPage::OnSetActive()
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CWizardPage::OnSetActive();
}
