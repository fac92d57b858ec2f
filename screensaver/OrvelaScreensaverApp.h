// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QStringList>

#include "engine/common/RandomSource.h"
#include "screensaver/KestruneScreensaverApp.h"
#include "screensaver/ScreensaverTexts.h"

// Orvela.scr: answers the screensaver switches. Started to run, it launches
// one screensaver (picked at random from the active screensaver theme list
// when it is itself the system screensaver, else the system screensaver) and
// returns when that one ends.
class COrvelaScreensaverApp : public CKestruneScreensaverApp
{
  public:
    COrvelaScreensaverApp() = default;

    // Runs the command of the arguments (argv[1] onwards) and shows the error
    // box when it fails outside a preview. Always false: the program ends
    // after its one command.
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();

    void ShowConfiguration(quint64 ownerWindowId) override;

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): how the program runs, set by its start from the
    // environment before anything else
    AppLanguage language = AppLanguageEnglish;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

  private:
    CRandomGenerator m_random;
};
