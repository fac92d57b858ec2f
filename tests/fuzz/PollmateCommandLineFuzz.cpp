// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Pollmate's command line: split into tokens, read as parameters, and made
// into the version check's address.
#include "lib/TokenizeCommandLine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "utilities/pollmate/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList tokens;
    TokenizeCommandLine(QString::fromUtf8(FuzzBytes(data, size)), tokens);
    if (const auto params = ParseVersionCheckParameters(tokens)) {
        (void)params->appLanguage();
        (void)BuildVersionCheckUrl(QStringLiteral("download.kestrune.example"), *params, params->appLanguage());
    }
    return 0;
}
