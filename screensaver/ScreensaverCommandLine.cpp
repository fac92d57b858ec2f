// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/ScreensaverCommandLine.h"

#include <limits>

#include "platform/system/CommandLine.h"

// Turns the program's arguments into a command and an optional window id. The arguments are joined
// into one text, SplitScreensaverArguments cuts it into switch and rest, and the other two
// functions each read one of these parts. The switch table relies on the lower-casing done by the
// split.
QString ScreensaverCommandLineText(const QStringList& argumentsAfterProgram)
{
    return JoinWindowsCommandLine(argumentsAfterProgram);
}

ScreensaverArguments SplitScreensaverArguments(const QString& commandLineText)
{
    const QString text = commandLineText.toLower().trimmed();
    // A blank wins over a colon, even one further left: "/p 12:34" gives "/p" and "12:34", but
    // "/c:12 34" gives "/c:12", which is no known switch.
    qsizetype at = text.indexOf(u' ');
    if (at < 0)
        at = text.indexOf(u':');
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + 1)};
}

ScreensaverCommand ParseScreensaverCommand(const QString& switchText)
{
    struct Entry
    {
        const char* text;
        ScreensaverCommand command;
    };
    // Entries must be lower case, since an upper-case one could never match split text.
    static constexpr Entry kSwitches[] = {
        {"/install", ScreensaverCommandInstall},
        {"-install", ScreensaverCommandInstall},
        {"/s", ScreensaverCommandRun},
        {"-s", ScreensaverCommandRun},
        {"/c", ScreensaverCommandConfigure},
        {"-c", ScreensaverCommandConfigure},
        {"", ScreensaverCommandConfigure},
        {"/a", ScreensaverCommandChangePassword},
        {"-a", ScreensaverCommandChangePassword},
        {"/p", ScreensaverCommandPreview},
        {"-p", ScreensaverCommandPreview},
    };
    for (const Entry& entry : kSwitches) {
        if (switchText == QLatin1String(entry.text))
            return entry.command;
    }
    return ScreensaverCommandUnknown;
}

quint64 ParseWindowHandle(const QString& argument)
{
    qsizetype i = 0;
    while (i < argument.size() && argument[i].isSpace())
        ++i;
    quint64 value = 0;
    // Reading stops at the first other character: "12ab" gives 12 and "ab" gives 0.
    for (; i < argument.size() && argument[i] >= u'0' && argument[i] <= u'9'; ++i) {
        const quint64 digit = argument[i].unicode() - u'0';
        // Tests before multiplying, so value never wraps. With 1844674407370955161 read so far, a
        // digit 5 still fits (exactly the maximum), while a 6 returns the maximum early.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::numeric_limits<quint64>::max(); // no window has such an id
        value = value * 10 + digit;
    }
    return value;
}
