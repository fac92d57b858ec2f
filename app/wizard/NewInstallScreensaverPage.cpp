// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/wizard/NewInstallScreensaverPage.h"

#include <QCheckBox>

#include "OrvelaResourceIds.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/Settings.h"
#include "platform/core/Locations.h"

// Ties one check box to the system screensaver setting. OnInitDialog notes the screensaver in
// force and sets the box to match; each later click writes either the product's own path or the
// noted one, so leaving the page has nothing left to store.
CNewInstallScreensaverPage::CNewInstallScreensaverPage(QWidget* parent)
    : CWizardPage(IDD_NEW_INSTALL_SCREENSAVER, parent)
{
    // The clicked signal comes from the user's clicks, not from setChecked, so filling in the box
    // in OnInitDialog writes no setting.
    if (auto* box = Item<QCheckBox>(IDC_USE_OWN_SCREENSAVER))
        connect(box, &QCheckBox::clicked, this, [this] { OnBnClickedUseOrvelaScreensaver(); });
}

bool CNewInstallScreensaverPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // Must be read before the first click, which overwrites the system's value.
    m_strPreviousScreensaver = GetSystemScreensaverPath();
    const bool own = GetScreensaverMode() == ScreensaverModeOwn;
    // Ours, by whichever name: unchecking it later leaves no screensaver.
    if (own)
        m_strPreviousScreensaver.clear();
    if (auto* box = Item<QCheckBox>(IDC_USE_OWN_SCREENSAVER))
        box->setChecked(own);
    return true;
}

bool CNewInstallScreensaverPage::OnSetActive()
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CWizardPage::OnSetActive();
}

void CNewInstallScreensaverPage::OnBnClickedUseOrvelaScreensaver()
{
    const QString own = GetOwnScreensaverPath();
    auto* box = Item<QCheckBox>(IDC_USE_OWN_SCREENSAVER);
    if (box && box->isChecked()) {
        SetSystemScreensaverPath(own);
        return;
    }
    // Ours was the one set before: unchecking leaves no screensaver.
    if (m_strPreviousScreensaver.compare(own, Qt::CaseInsensitive) == 0)
        m_strPreviousScreensaver.clear();
    // An empty path here means no screensaver.
    SetSystemScreensaverPath(m_strPreviousScreensaver);
}
