// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The version server's answer, as Pollmate reads it.
#include "tests/fuzz/FuzzSupport.h"
#include "utilities/pollmate/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProductVersionReply reply;
    if (ParseProductVersions(QString::fromUtf8(FuzzBytes(data, size)), reply))
        (void)FormatVersionWithBeta(reply.AppVersion, reply.AppVersionBeta);
    return 0;
}
