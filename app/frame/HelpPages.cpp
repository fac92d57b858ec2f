// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/HelpPages.h"

#include <memory>

#include <QApplication>
#include <QFileInfo>

#include "OrvelaResourceIds.h"
#include "engine/settings/ProductFolders.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/system/DesktopHelpViewer.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

void OpenHelpPage(QWidget* owner, int context)
{
    // A window that has no page of its own gets the start page, which leads
    // to every other.
    const int shown = context != 0 && !QFileInfo(GetHelpFilePath(context)).isFile() ? 0 : context;
    if (ShowHelp(shown))
        return;
    // Without this the user's Help would do nothing at all.
    AppMessageBox(owner, FormatString(LoadResString(IDS_HELP_NOT_OPENED), GetHelpFilePath(context)), MsgIcon::Warning);
}

void InstallHelpViewer()
{
    SetCurrentHelpViewer(std::make_shared<DesktopHelpViewer>(&HelpWindow::ShowPage));
}

void InstallHelpHook()
{
    ResourceDialog::SetHelpHook([](int context) { OpenHelpPage(QApplication::activeModalWidget(), context); });
}
