// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A registry hive file of any content: read, enumerated, then written to.
#include <cstdio>

#include "platform/core/RegistryStore.h"
#include "tests/fuzz/FuzzSupport.h"

// Parses the input as a hive, reads fixed and enumerated keys, then changes the same store, so the
// write and delete start from whatever state the parse left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFolder::Get().Write(QStringLiteral("hive.reg"), data, size);
    RegistryStore hive(RegistryHive::CurrentUser, path);
    const QString key = QStringLiteral("Software\\Kestrune\\Orvela");
    (void)hive.ReadString(key, QStringLiteral("ActiveThemeList"));
    (void)hive.ReadDword(key + QStringLiteral("\\Settings"), QStringLiteral("Language"));
    for (const QString& sub : hive.EnumSubkeys(QString()))
        (void)hive.EnumValues(sub);
    hive.WriteString(key, QStringLiteral("Fuzz"), QStringLiteral("value"));
    // The key written above lies under Software, so this delete targets a branch with nested
    // subkeys.
    hive.DeleteKey(QStringLiteral("Software"));
    return 0;
}
