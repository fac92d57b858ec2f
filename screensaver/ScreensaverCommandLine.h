// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

// The screensaver switches a screensaver program answers.
enum ScreensaverCommand : int
{
    ScreensaverCommandUnknown = 1,
    ScreensaverCommandInstall = 2,
    ScreensaverCommandRun = 3,
    ScreensaverCommandConfigure = 4,
    ScreensaverCommandChangePassword = 5,
    ScreensaverCommandPreview = 6,
};

struct ScreensaverArguments
{
    QString switchText; // "/s", "/p", ...
    QString argument;   // what follows the blank or colon, as it stands
};

// The program's command-line text after its name, as Windows hands it over:
// the arguments joined by the Windows quoting rules.
QString ScreensaverCommandLineText(const QStringList& argumentsAfterProgram);

// Lower-cases and trims the text, then splits it at the first blank or, when
// there is none, at the first colon ("/c:1234", "/p 1234").
ScreensaverArguments SplitScreensaverArguments(const QString& commandLineText);

// The command of a switch (exact comparison of the lower-cased text); an
// empty switch (empty command line) means configure.
ScreensaverCommand ParseScreensaverCommand(const QString& switchText);

// A window id written in decimal (leading digits; blanks before them are
// skipped). 0 when there is none.
quint64 ParseWindowHandle(const QString& argument);
