// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/wizard/WizardPage.h"

#include "app/wizard/NewInstallDialog.h"

// Embeds a template dialog as a wizard page and forwards its button choice to the sheet, or drops
// it while none is set.
CWizardPage::CWizardPage(int templateId, QWidget* parent) : ResourceDialog(templateId, parent)
{
    // Qt::Widget clears the dialog's own window type, so the page lies inside its parent.
    setWindowFlags(Qt::Widget);
}

bool CWizardPage::OnSetActive()
{
    return true;
}

void CWizardPage::SetWizardButtons(int buttons)
{
    if (m_sheet)
        m_sheet->SetWizardButtons(buttons);
}
