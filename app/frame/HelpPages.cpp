// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/HelpPages.h"

#include <QApplication>

#include "OrvelaResourceIds.h"
#include "engine/settings/ProductFolders.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

void OpenHelpPage(QWidget* owner, int context)
{
    if (ShowHelp(context))
        return;
    // Without this the user's Help would do nothing at all.
    AppMessageBox(owner, FormatString(LoadResString(IDS_HELP_NOT_OPENED), GetHelpFilePath(context)), MsgIcon::Warning);
}

void InstallHelpHook()
{
    ResourceDialog::SetHelpHook([](int context) { OpenHelpPage(QApplication::activeModalWidget(), context); });
}
