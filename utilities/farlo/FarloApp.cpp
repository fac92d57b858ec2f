// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/farlo/FarloApp.h"

#include "FarloResourceIds.h"
#include "lib/TokenizeCommandLine.h"
#include "platform/resources/Resources.h"
#include "platform/system/ConsoleStart.h"
#include "platform/ui/MessageBox.h"
#include "utilities/farlo/FarloDlg.h"
#include "utilities/farlo/UninstallInfo.h"

int CFarloApp::InitInstance(const QString& commandLine)
{
    InitResources(QStringLiteral("Farlo"));
    SetAppTitle(QStringLiteral("Farlo"));

    QStringList tokens;
    TokenizeCommandLine(commandLine, tokens);
    if (tokens.size() < 2)
        return 0;

    CUninstallInfo info;
    if (!ReadUninstallDescription(FindDescriptionPath(tokens), info)) {
        ShowMessageBox(nullptr, LoadResString(IDS_DESCRIPTION_NOT_FOUND), QStringLiteral("Farlo"), MsgIcon::Error);
        return 0;
    }

    if (headless)
        return ReportNoDisplay("Farlo");

    french = info.IsFrench();
    if (french && !m_frenchLoaded)
        m_frenchLoaded = LoadFrenchResources(DefaultFrenchResourcePath(QStringLiteral("Farlo")));

    CFarloDlg dialog(info, french);
    dialog.DoModal();
    return 0;
}

void CFarloApp::ExitInstance()
{
    if (m_frenchLoaded) {
        UseEnglishResources();
        m_frenchLoaded = false;
    }
}
