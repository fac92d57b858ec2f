// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A text file of any bytes (UTF-16LE after its mark, else 8-bit text), read
// and written back.
#include "lib/TextFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFolder::Get().Write(QStringLiteral("text.txt"), data, size);
    QString text;
    if (ReadTextFile(path, text))
        WriteTextFile(path, text);
    return 0;
}
