// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/pollmate/PollmateApp.h"

#include "lib/TokenizeCommandLine.h"
#include "platform/resources/Resources.h"
#include "platform/system/ConsoleStart.h"
#include "platform/ui/MessageBox.h"
#include "utilities/pollmate/PollmateDlg.h"

// Runs the version check as one modal dialog: resources come first, then the parameters, the
// language and the dialog, whose result does not change the exit code. ExitInstance takes back the
// French texts, and m_frenchLoaded tells it whether there are any to take back.
int CPollmateApp::InitInstance(const QString& commandLine)
{
    InitResources(QStringLiteral("Pollmate"));
    SetAppTitle(QStringLiteral("Pollmate"));

    QStringList tokens;
    TokenizeCommandLine(commandLine, tokens);
    const std::optional<VersionCheckParameters> params = ParseVersionCheckParameters(tokens);
    if (!params) {
        ShowMessageBox(nullptr, QStringLiteral("ERROR: Wrong parameters."), QStringLiteral("Pollmate"), MsgIcon::Error);
        return 0;
    }

    // French asks the server for French whether or not the French texts
    // could be loaded.
    language = params->appLanguage();
    if (language == AppLanguageFrench && !m_frenchLoaded)
        m_frenchLoaded = LoadFrenchResources(DefaultFrenchResourcePath(QStringLiteral("Pollmate")));

    // Comes after the parameter check, so that wrong parameters are reported without a display
    // too.
    if (headless)
        return ReportNoDisplay("Pollmate");

    CPollmateDlg dialog(*params, language);
    dialog.DoModal();
    return 0;
}

void CPollmateApp::ExitInstance()
{
    if (m_frenchLoaded) {
        UseEnglishResources();
        // Cleared so that a second call does nothing.
        m_frenchLoaded = false;
    }
}
