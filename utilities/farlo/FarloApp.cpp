// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/farlo/FarloApp.h"

#include <optional>

#include "FarloResourceIds.h"
#include "engine/settings/Settings.h"
#include "lib/TokenizeCommandLine.h"
#include "platform/resources/Resources.h"
#include "platform/system/ConsoleStart.h"
#include "platform/ui/MessageBox.h"
#include "utilities/farlo/FarloDlg.h"
#include "utilities/farlo/UninstallInfo.h"

namespace {

// The language the user chose in the main program ("english" or "french"),
// or nothing when the user never chose or the value is not one of those.
std::optional<bool> StoredFrenchChoice()
{
    const std::optional<QString> word = GetStoredLanguage();
    if (word == QStringLiteral("french"))
        return true;
    if (word == QStringLiteral("english"))
        return false;
    return std::nullopt;
}

} // namespace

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

    // The description carries the language of the installation; the user's
    // own choice in the main program, made later, comes first.
    french = StoredFrenchChoice().value_or(info.IsFrench());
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
