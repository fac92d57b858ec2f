// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/themelists/ThemeListNameDialog.h"

#include <QLineEdit>

#include "OrvelaResourceIds.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ResImages.h"

namespace {
}

// Asks for a theme list's name and carries it in m_strName. Each text change copies the field into
// that member and sets the OK button from it.
CThemeListNameDialog::CThemeListNameDialog(QWidget* parent) : ResourceDialog(IDD_THEME_LIST_NAME, parent)
{
    if (auto* edit = Item<QLineEdit>(IDC_LIST_NAME))
        connect(edit, &QLineEdit::textChanged, this, [this] { OnEnChangeName(); });
}

bool CThemeListNameDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    setWindowIcon(LoadIconResource(IDI_THEME_LISTS));
    // Called once by hand, so that a dialog opened with an empty name starts with OK disabled.
    OnEnChangeName();
    return true;
}

void CThemeListNameDialog::DoDataExchange(DataExchange& dx)
{
    // The field takes at most kMaxNameLength characters.
    dx.Text(IDC_LIST_NAME, m_strName, kMaxNameLength);
}

void CThemeListNameDialog::OnEnChangeName()
{
    // A name of blanks counts as a name: the folder operation refuses it.
    UpdateData(true);
    if (QWidget* ok = Item(IDOK))
        ok->setEnabled(!m_strName.isEmpty());
}
