// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/TextFile.h"

#include <QByteArray>

#include "platform/core/FileSystem.h"
#include "platform/core/TextCodec.h"

// Converts between text and file bytes, leaving disk access to FileSystem. WriteTextFile puts out
// a mark and then each UTF-16 unit low byte first, so "A" becomes 41 00; ReadTextFile looks for
// that mark to choose its decoding.
bool WriteTextFile(const QString& filePath, const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append('\xFF');
    bytes.append('\xFE');
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return FileSystem::WriteFileAtomic(filePath, bytes);
}

bool ReadTextFile(const QString& filePath, QString& text, qint64 maxBytes)
{
    QByteArray bytes;
    if (!FileSystem::ReadWholeFile(filePath, bytes, maxBytes))
        return false;
    // The casts matter where char is signed: a plain FF byte would compare as -1.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // An odd last byte is dropped: 7 bytes hold the mark and two units.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString result(units, Qt::Uninitialized);
        qsizetype length = 0;
        for (; length < units; ++length) {
            const char16_t unit = char16_t(static_cast<unsigned char>(bytes[2 + 2 * length]) |
                                           (static_cast<unsigned char>(bytes[3 + 2 * length]) << 8));
            if (unit == 0)
                break;
            result[length] = QChar(unit);
        }
        // Cuts off the units after a zero, which were never filled in.
        result.truncate(length);
        text = result;
        return true;
    }
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    text = DecodeText8Bit(bytes);
    return true;
}
