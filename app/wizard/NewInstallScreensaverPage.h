// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "app/wizard/WizardPage.h"

// Wizard page "Screensavers": whether the product's own screensaver is the
// system screensaver. Each click of the box takes effect at once; unchecking
// it brings back the screensaver that was set when the page opened.
class CNewInstallScreensaverPage : public CWizardPage
{
    Q_OBJECT
  public:
    explicit CNewInstallScreensaverPage(QWidget* parent = nullptr);
    bool OnSetActive() override;

    // The system screensaver when the page opened (emptied when it was ours).
    QString m_strPreviousScreensaver;

  protected:
    bool OnInitDialog() override;

  private:
    void OnBnClickedUseOrvelaScreensaver();
};
