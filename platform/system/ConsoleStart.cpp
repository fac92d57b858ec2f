// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/ConsoleStart.h"

#include <cstdio>
#include <cstring>

#include <QString>
#include <QtGlobal>

#include "platform/system/VersionBlock.h"

// Answers from the environment and the first argument alone, without opening a display; the
// functions that print only return an exit code, and ending the program is left to the caller.
bool HasWindowSystem()
{
    // A variable that is set but empty counts as unset.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* usage)
{
    // Without a first argument argv[1] is no string to compare.
    if (argc < 2)
        return std::nullopt;
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        // The kernel's link to the running executable, so neither argv[0] nor the working folder
        // matters.
        const std::optional<VersionBlock> block = ReadVersionBlock(QStringLiteral("/proc/self/exe"));
        // No block and an empty FileVersion both print "(unknown version)", still with exit code
        // 0.
        const QString version = block ? block->Value(QStringLiteral("FileVersion")) : QString();
        std::printf("%s %s\n", program, qPrintable(version.isEmpty() ? QStringLiteral("(unknown version)") : version));
        return 0;
    }
    return std::nullopt;
}

// Checks nothing itself: the caller asks HasWindowSystem first.
int ReportNoDisplay(const char* program)
{
    std::fprintf(stderr, "%s: no display to show a window on (DISPLAY is not set)\n", program);
    return 1;
}
