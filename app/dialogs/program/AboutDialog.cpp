// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/program/AboutDialog.h"

#include <QLabel>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/frame/WebLinks.h"
#include "engine/settings/ProductFolders.h"
#include "lib/ui/PZHyperLinkCtrl.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ResImages.h"

// Shows a modal box whose texts are filled in each time it opens: the constructor binds the two
// link controls, OnInitDialog gives them their targets and builds the version text, and
// DoDataExchange ties that text to its control.
CAboutDialog::CAboutDialog(QWidget* parent) : ResourceDialog(IDD_ABOUT, parent)
{
    // Help asked for in the About box opens the help at its start page.
    SetHelpContext(0);
    m_makerLink = CPZHyperLinkCtrl::Bind(this, IDC_MAKER_LINK);
    m_productLink = CPZHyperLinkCtrl::Bind(this, IDC_PRODUCT_LINK);
}

bool CAboutDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(IDR_MAINFRAME));
    m_strVersion = QStringLiteral("Version ") + GetAppVersionText();
    // A null link pointer is skipped, and the rest of the box is still filled in.
    if (m_makerLink)
        m_makerLink->SetURL(LoadWebLink(IDS_LINK_MAKER));
    if (m_productLink)
        m_productLink->SetURL(LoadWebLink(IDS_LINK_PRODUCT));
    if (auto* warning = Item<QLabel>(IDC_WARNING))
        warning->setText(LoadResString(IDS_LEGAL_WARNING));
    // Passes m_strVersion to its control through DoDataExchange, so the string must be built
    // before this call.
    UpdateData(false);
    return true;
}

void CAboutDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_VERSION, m_strVersion);
}

void InstallAboutDialogHook(FrameDialogs& dialogs)
{
    dialogs.runAbout = [](CMainFrame& frame) {
        // Lives on the stack for one run: the frame is its parent, and it is destroyed once
        // DoModal returns.
        CAboutDialog dialog(&frame);
        dialog.DoModal();
    };
}
