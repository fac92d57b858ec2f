// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/settings/PrefPageBaseDialog.h"

CPrefPageBaseDialog::CPrefPageBaseDialog(int templateId, QWidget* parent) : ResourceDialog(templateId, parent)
{
    setWindowFlags(Qt::Widget);
}

void CPrefPageBaseDialog::OnCancel()
{
    // Cancelling inside a page cancels the window that holds it.
    if (auto* owner = qobject_cast<QDialog*>(parentWidget()))
        QMetaObject::invokeMethod(owner, "reject", Qt::QueuedConnection);
}
