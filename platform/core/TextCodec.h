// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QByteArrayView>
#include <QString>

// 8-bit text without a byte-order mark, as older files and hand-edited ones
// hold it: UTF-8 when the bytes are valid UTF-8, else Windows-1252 (the
// Western code page those files were written in). Decided line by line, so
// a file with one line in the Western code page keeps its UTF-8 lines.
QString DecodeText8Bit(QByteArrayView bytes);

// True when the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(QByteArrayView bytes);

// Windows-1252 as Windows converts it: every byte maps to one code unit;
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to U+0081, U+008D, U+008F, U+0090, U+009D.
QString DecodeWindows1252(QByteArrayView bytes);
