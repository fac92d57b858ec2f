// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/ThemeListNameDialog.h"

#include <QLineEdit>

#include "platform/ui/DataExchange.h"
#include "platform/ui/ResImages.h"

namespace {
// Asks for a theme-list name and keeps OK disabled while the name is empty, by copying the edit
// into m_strName at each text change.
constexpr int kIconThemeLists = 4012;
}

CThemeListNameDialog::CThemeListNameDialog(QWidget* parent) : ResourceDialog(kDialogId, parent)
{
    if (auto* edit = Item<QLineEdit>(kIdName))
        connect(edit, &QLineEdit::textChanged, this, [this] { OnEnChangeName(); });
}

bool CThemeListNameDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    setWindowIcon(LoadIconResource(kIconThemeLists));
    // Sets OK for the name the dialog starts with, without waiting for the user to change the
    // text.
    OnEnChangeName();
    return true;
}

void CThemeListNameDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(kIdName, m_strName, kMaxNameLength);
}

void CThemeListNameDialog::OnEnChangeName()
{
    // A name of blanks counts as a name: the folder operation refuses it.
    UpdateData(true);
    if (QWidget* ok = Item(IDOK))
        ok->setEnabled(!m_strName.isEmpty());
}
