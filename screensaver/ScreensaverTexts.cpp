// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/ScreensaverTexts.h"

#include "engine/settings/Settings.h"
#include "lib/PZRegistryManager.h"

// Supplies the screensaver program's messages in English or French. ReadLanguageSetting takes the
// choice from the user's registry settings, and callers hand the result to the text functions,
// which read no settings themselves. Each of those tests for French only, so any other value
// yields the English text.
AppLanguage ReadLanguageSetting()
{
    CPZRegistryManager registry;
    // English is set first and replaced only when the key opens, the value reads and the word
    // matches, so each failure ends in English.
    AppLanguage language = AppLanguageEnglish;
    if (registry.OpenKey(RegistryHive::CurrentUser, kSettingsKey)) {
        QString word;
        // The comparison is case-sensitive: "French" gives English.
        if (registry.ReadString(QStringLiteral("Language"), word) && word == QLatin1String("french"))
            language = AppLanguageFrench;
    }
    registry.CloseKey();
    return language;
}

QString InitializationErrorText(AppLanguage language)
{
    return language == AppLanguageFrench ? QStringLiteral("Orvela n'a pas pu être initialisé.")
                                         : QStringLiteral("Orvela could not be initialized.");
}

QString ConfigurationNoticeText(AppLanguage language)
{
    // The tab name quoted here has to match the label in the main program, or the user is sent to
    // a tab that cannot be found.
    return language == AppLanguageFrench
               ? QStringLiteral("Pour modifier les paramètres, ouvrez Orvela et sélectionnez l'onglet \"Ecrans de "
                                "veille\".")
               : QStringLiteral("To modify the settings, open Orvela and select the \"Screensavers\" tab.");
}

QString NoScreensaverSelectedText(AppLanguage language)
{
    // CScreensaverWnd hands this text to the screensaver manager before the start.
    return language == AppLanguageFrench
               ? QStringLiteral("L'écran de veille ne peut pas être exécuté car il n'y a pas d'écran de veille "
                                "sélectionné. Sélectionnez un écran de veille à partir de l'interface principale.")
               : QStringLiteral("The screensaver cannot be run because there is no screensaver selected. Select a "
                                "screensaver from the main interface.");
}
