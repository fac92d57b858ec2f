// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Farlo's uninstall description file of any content, and its command line.
#include "lib/TokenizeCommandLine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "utilities/farlo/UninstallInfo.h"

// Gives the same bytes to two parsers: first as a description file read by path, then as UTF-8
// command line text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFolder::Get().Write(QStringLiteral("Uninstall.xml"), data, size);
    CUninstallInfo info;
    if (ReadUninstallDescription(path, info)) {
        (void)info.IsFrench();
        for (const QString& name : info.appDataFolders)
            (void)ResolveDataFolder(FuzzFolder::Get().Path(), name);
        (void)BuildFeedbackUrl(QStringLiteral("www.kestrune.example"), info.AppID, info.IsFrench());
    }
    // Outside the branch above, so bytes refused as a description still reach the tokenizer and
    // the path search.
    QStringList tokens;
    TokenizeCommandLine(QString::fromUtf8(FuzzBytes(data, size)), tokens);
    (void)FindDescriptionPath(tokens);
    return 0;
}
