// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/ui/ResourceDialog.h"

class CNewInstallDialog;

// The buttons a wizard page offers (they combine).
enum WizardButtons : int
{
    PSWIZB_BACK = 0x1,
    PSWIZB_NEXT = 0x2,
    PSWIZB_FINISH = 0x4,
};

// One page of the first-run wizard: a child dialog from its template, whose
// template caption is the wizard's title while it shows. OnSetActive runs
// each time the page comes to the front and chooses the wizard's buttons.
class CWizardPage : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CWizardPage(int templateId, QWidget* parent = nullptr);

    void SetSheet(CNewInstallDialog* sheet) { m_sheet = sheet; }
    QString Caption() const { return Template().caption; }

    virtual bool OnSetActive();

  protected:
    CNewInstallDialog* Sheet() const { return m_sheet; }
    void SetWizardButtons(int buttons);

  private:
    CNewInstallDialog* m_sheet = nullptr;
};
