// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// The screensaver program carries its few texts itself, in two languages.
enum AppLanguage : int
{
    AppLanguageEnglish = 1,
    AppLanguageFrench = 2,
};

// French only when the main program's Language value is exactly "french";
// anything else, a missing value or a missing key give English.
AppLanguage ReadLanguageSetting();

QString InitializationErrorText(AppLanguage language);
QString ConfigurationNoticeText(AppLanguage language);
QString NoScreensaverSelectedText(AppLanguage language);
