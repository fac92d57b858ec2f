// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/ScreensaverWnd.h"

#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"

CScreensaverWnd::CScreensaverWnd(const QIcon& icon, IRandomSource* random,
                                 std::function<void(const QString&)> showInformation, QString ownProgramPath)
    : CKestruneScreensaverWnd(icon), m_random(random), m_showInformation(std::move(showInformation)),
      m_ownProgramPath(std::move(ownProgramPath))
{
}

ScreensaverStartResult CScreensaverWnd::StartScreensaver()
{
    m_input.trackingArmed = true;
    if (m_mode == ScreensaverWindowPreview)
        return {true, QString()};

    CScreensaverManager& manager = m_screensavers;
    manager.SetTexts({GetDataFolder(), NoScreensaverSelectedText(language), GetActiveScreensaverThemeList()});

    ScreensaverStarterServices services;
    services.random = m_random;
    services.showInformation = m_showInformation;
    services.ownProgramPath = m_ownProgramPath;
    // Whoever ends this program with its process group (the screensaver
    // activation does) ends the screensaver with it, even once this program
    // itself has gone.
    services.inCallersGroup = true;
    manager.StartScreensaver(services);
    return {true, QString()};
}
