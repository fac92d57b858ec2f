// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include "engine/screensavers/ScreensaverManager.h"
#include "screensaver/KestruneScreensaverWnd.h"
#include "screensaver/ScreensaverTexts.h"

class IRandomSource;

// Orvela's screensaver window: shows nothing of its own; started full
// screen, it launches a real screensaver with the engine's starter and waits
// for its end.
class CScreensaverWnd : public CKestruneScreensaverWnd
{
  public:
    // `random`: the generator of the program's thread; `showInformation`
    // shows the starter's notice under the program's caption.
    CScreensaverWnd(const QIcon& icon, IRandomSource* random, std::function<void(const QString&)> showInformation,
                    QString ownProgramPath);

    ScreensaverStartResult StartScreensaver() override;
    void AnimateOnIdle() override {}

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): how the program runs, set by its start from the
    // environment before anything else
    AppLanguage language = AppLanguageEnglish;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

  private:
    IRandomSource* m_random;
    std::function<void(const QString&)> m_showInformation;
    QString m_ownProgramPath;
    // This program's own screensaver manager: the texts it starts with.
    CScreensaverManager m_screensavers;
};
