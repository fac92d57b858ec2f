// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The XML reader on any text, then the document written back out.
#include "lib/PZXMLParser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPZXMLParser document;
    document.ParseDocument(QString::fromUtf8(FuzzBytes(data, size)));
    CPZXMLParser second;
    second.ParseDocument(QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2)));
    return 0;
}
