// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// 8-bit text: UTF-8 when valid, else Windows-1252 as Windows converts it.
#include <gtest/gtest.h>

#include "platform/core/TextCodec.h"

namespace {

// Runs a table of byte strings through IsValidUtf8 and DecodeText8Bit, then checks
// DecodeWindows1252 alone over all 256 byte values. Each row pairs its bytes with the verdict on
// the whole input and the text expected from decoding. The two are checked apart because mixed
// input fails as a whole while its valid UTF-8 lines still decode as UTF-8.
struct DecodeCase
{
    const char* name;
    // Filled from a string literal, so it ends at the first zero byte; a row with a NUL inside
    // would need an explicit length.
    QByteArray bytes;
    bool utf8;
    QString text;
};

} // namespace

TEST(TextCodec, DecodesUtf8WhenValidElseWindows1252)
{
    // A hex escape swallows every hex digit after it, so a literal is split where a letter such as
    // a follows. Rejected sequences decode byte by byte: ED A0 80 gives U+00ED, U+00A0 and U+20AC.
    const DecodeCase cases[] = {
        {"plain ASCII", "Orvela 1.0", true, "Orvela 1.0"},
        {"empty", "", true, ""},
        {"two-byte UTF-8", "\xC3\xA9t\xC3\xA9", true, QString::fromUtf8("été")},
        {"three-byte UTF-8", "\xE2\x82\xAC", true, QString::fromUtf8("€")},
        {"UTF-8 with its mark: the mark is dropped",
         "\xEF\xBB\xBF"
         "ab",
         true, "ab"},
        {"four-byte UTF-8", "\xF0\x9D\x84\x9E", true, QString::fromUtf8("𝄞")},
        {"Latin-1 letter alone", "\xE9t\xE9", false, QString::fromUtf8("été")},
        {"Windows-1252 punctuation", "\x80\x85\x91\x92\x93\x94\x96\x97\x99", false, QString::fromUtf8("€…‘’“”–—™")},
        {"Windows-1252 letters", "\x8A\x8C\x8E\x9A\x9C\x9E\x9F\x83", false, QString::fromUtf8("ŠŒŽšœžŸƒ")},
        {"undefined bytes map to the C1 controls", "\x81\x8D\x8F\x90\x9D", false,
         QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)},
        {"high Latin-1 range", "\xA0\xFF\xC0", false, QString(QChar(0xA0)) + QChar(0xFF) + QChar(0xC0)},
        {"truncated UTF-8 sequence", "caf\xC3", false, QString::fromUtf8("cafÃ")},
        {"overlong form is not UTF-8", "\xC0\xAF", false, QString::fromUtf8("À¯")},
        {"encoded surrogate is not UTF-8", "\xED\xA0\x80", false, QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC)},
        {"above U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", false,
         QString(QChar(0xF4)) + QChar(0x90) + QChar(0x20AC) + QChar(0x20AC)},
        {"lone continuation byte", "a\x80", false, QString::fromUtf8("a€")},
        // Decided line by line: a hand-edited line in the Western code page
        // leaves the UTF-8 lines beside it as they are.
        {"one Western line among UTF-8 lines",
         "\xC3\x89t\xC3\xA9\r\nFran\xE7"
         "ais\r\n\xE2\x82\xAC\n",
         false, QString::fromUtf8("Été\r\nFrançais\r\n€\n")},
        {"a Western last line without its end", "z\xC3\xBC\nz\xFC", false, QString::fromUtf8("zü\nzü")},
        {"UTF-8 mark on a file with a Western line", "\xEF\xBB\xBF\xC3\xA9\n\xE9", false, QString::fromUtf8("é\né")},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
        EXPECT_EQ(DecodeText8Bit(c.bytes), c.text);
    }
}

TEST(TextCodec, EveryWindows1252ByteGivesOneCodeUnit)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeWindows1252(all);
    // Must stop the test here, since the loop below indexes up to 255.
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Outside 0x80 to 0x9F the code unit equals the byte, as in Latin-1; inside, only a null
        // is ruled out.
        if (b < 0x80 || b >= 0xA0)
            EXPECT_EQ(text.at(b).unicode(), b);
        else
            EXPECT_FALSE(text.at(b).isNull());
    }
    EXPECT_EQ(text.at(0x80).unicode(), 0x20AC);
    EXPECT_EQ(text.at(0x9F).unicode(), 0x0178);
}
