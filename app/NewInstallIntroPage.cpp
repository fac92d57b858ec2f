// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/NewInstallIntroPage.h"

// Offers Next without Back, because no page precedes this first one.
bool CNewInstallIntroPage::OnSetActive()
{
    SetWizardButtons(PSWIZB_NEXT);
    return CWizardPage::OnSetActive();
}
