// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Image files written byte by byte for the image tests: big-endian numbers,
// PNG chunks with their checksum, the chunks of a one-colour PNG, JPEG files
// and a JPEG with its last scan repeated, and the file that holds the bytes.
#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

// Writes `bytes` to the file `name` of `dir` and gives its path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

inline void Be32(QByteArray& b, std::uint32_t v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// A PNG (or MNG) chunk: length, type, payload and the CRC of type and payload.
inline QByteArray Chunk(const char* type, const QByteArray& payload)
{
    QByteArray c;
    Be32(c, std::uint32_t(payload.size()));
    const QByteArray body = QByteArray(type, 4) + payload;
    c.append(body);
    Be32(c, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return c;
}

// The PNG chunks IHDR, IDAT, IEND of a w x h RGB picture of one colour.
inline QByteArray PngChunks(int w, int h, int r, int g, int b)
{
    QByteArray ihdr;
    Be32(ihdr, std::uint32_t(w));
    Be32(ihdr, std::uint32_t(h));
    // 8 bits a sample, RGB, deflate, no filter method, not interlaced.
    ihdr.append(QByteArray("\x08\x02\x00\x00\x00", 5));
    QByteArray raw;
    for (int y = 0; y < h; ++y) {
        raw.append('\0');
        for (int x = 0; x < w; ++x)
            raw.append(char(r)).append(char(g)).append(char(b));
    }
    uLongf len = compressBound(uLong(raw.size()));
    QByteArray z(qsizetype(len), '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    z.resize(qsizetype(len));
    return Chunk("IHDR", ihdr) + Chunk("IDAT", z) + Chunk("IEND", {});
}

// The picture as the bytes of a JPEG file (quality -1: the writer's own).
inline QByteArray EncodeJpeg(const QImage& picture, bool progressive, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(picture));
    return bytes;
}

// A progressive JPEG with its last scan copied `copies` more times before the
// end marker: each copy is one more pass of the decoder over the image.
inline void RepeatLastScan(const QByteArray& jpeg, int copies, QByteArray& repeated)
{
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(lastScan, 0);
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    repeated = jpeg.left(jpeg.size() - 2);
    for (int i = 0; i < copies; ++i)
        repeated.append(scan);
    repeated.append("\xFF\xD9", 2);
}
