// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// JPEG files of unusual shape loaded as a user's photos are: megabytes of
// application segments ahead of the picture cost no more memory on many
// threads than on one, and a file that lacks only its closing marker shows
// the whole picture while a file whose data stop early is still refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/platform/image/LibjpegCodec.h"

namespace {

// How the colours are stored: the markers that tell libjpeg the colour
// space, and the space itself.
struct ColourMarkers
{
    const char* name;
    J_COLOR_SPACE space = JCS_YCbCr;
    bool jfif = true;   // a JFIF APP0
    bool adobe = false; // an Adobe APP14 (its transform follows the space)
};

// A photo-like picture (noise, gradients, edges) encoded by libjpeg.
QByteArray EncodePhoto(int w, int h, bool progressive, int quality = 90, unsigned seed = 3,
                       const ColourMarkers& markers = {"JFIF"})
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> row(std::size_t(w) * 3);
    return LibjpegEncode(
        w, h, 3, JCS_RGB, quality,
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_colorspace(&cinfo, markers.space);
            cinfo.write_JFIF_header = markers.jfif ? TRUE : FALSE;
            cinfo.write_Adobe_marker = markers.adobe ? TRUE : FALSE;
            if (progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    int value = (x * (c + 1) + y * (3 - c)) * 255 / (w + h) % 256;
                    if (x < w / 2)
                        value = (value + int(random() % 64)) % 256;
                    if ((y / 9) % 5 == 0)
                        value = 255 - value;
                    row[std::size_t(x) * 3 + std::size_t(c)] = std::uint8_t(value);
                }
            return row.data();
        });
}

// The file with application segments of 65,000 bytes (APP1 to APP13 in
// turn, as cameras and editors write metadata) inserted after its start,
// `megabytes` of them in all.
QByteArray WithHeaders(const QByteArray& jpeg, int megabytes)
{
    QByteArray padded = jpeg.left(2);
    const int body = 65000;
    const qsizetype wanted = qsizetype(megabytes) * 1024 * 1024;
    padded.reserve(jpeg.size() + wanted + body);
    for (int i = 0; padded.size() < wanted; ++i) {
        padded.append(char(0xFF)).append(char(0xE1 + i % 13));
        padded.append(char((body + 2) >> 8)).append(char((body + 2) & 0xFF));
        padded.append(QByteArray(body, char('A' + i % 26)));
    }
    padded.append(jpeg.mid(2));
    return padded;
}

struct Probe
{
    bool loaded = false;
    qint64 growth = 0; // peak resident bytes during the load
    QString pixels;    // hash of the pixels
};

// Loads the file in a fresh process with that many image threads.
Probe LoadInChild(const QString& path, int threads)
{
    QProcess process;
    process.start(QStringLiteral(ORVELA_JPEG_LOAD_PROBE), {path, QString::number(threads)});
    Probe probe;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return probe;
    const QString out = QString::fromLatin1(process.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("growth=(\\d+) width=\\d+ height=\\d+ pixels=(\\w+)")).match(out);
    if (!m.hasMatch())
        return probe;
    probe.loaded = true;
    probe.growth = m.captured(1).toLongLong();
    probe.pixels = m.captured(2);
    return probe;
}

bool Load(CxImage& image, const QByteArray& bytes)
{
    return image.LoadImageData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
                               ImageTypeJpeg);
}

} // namespace

TEST(JpegFileShapes, ApplicationSegmentsDoNotMultiplyTheMemoryOfADecodeOnManyThreads)
{
    // A picture behind 105 MB of segments, and a 24-megapixel photo behind
    // 26 MB: on eight threads the decode takes the pixels of the one-thread
    // decode and at most a few megabytes a thread more than it.
    const struct
    {
        int w, h, megabytes;
    } cases[] = {{2400, 1800, 105}, {6000, 4000, 26}};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the decoder's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the decoder's";
#endif
#endif
    constexpr int kThreads = 8;
    constexpr qint64 kPerThread = 4 * 1024 * 1024;
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " behind " << c.megabytes << " MB");
        const QString path = WriteFile(dir, "headers.jpg", WithHeaders(EncodePhoto(c.w, c.h, false), c.megabytes));
        const Probe one = LoadInChild(path, 1);
        const Probe many = LoadInChild(path, kThreads);
        ASSERT_TRUE(one.loaded);
        ASSERT_TRUE(many.loaded);
        EXPECT_EQ(many.pixels, one.pixels);
        EXPECT_LE(many.growth, one.growth + kThreads * kPerThread)
            << "one thread " << one.growth / 1024 / 1024 << " MB, " << kThreads << " threads "
            << many.growth / 1024 / 1024 << " MB";
    }
}

TEST(JpegFileShapes, AFileMissingOnlyItsEndMarkerShowsTheWholePicture)
{
    // Small files go through the file reader, the large one through the
    // whole file in memory; baseline and progressive alike.
    const struct
    {
        const char* name;
        int w, h;
        bool progressive;
        int quality;
    } cases[] = {
        {"baseline", 640, 480, false, 90},
        {"progressive", 640, 480, true, 90},
        {"large baseline", 1800, 1400, false, 97},
        {"large progressive", 1800, 1400, true, 97},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray intact = EncodePhoto(c.w, c.h, c.progressive, c.quality);
        ASSERT_TRUE(intact.endsWith(QByteArray("\xFF\xD9", 2)));
        const QByteArray noEnd = intact.left(intact.size() - 2);
        CxImage expected;
        ASSERT_TRUE(Load(expected, intact));
        CxImage fromMemory, fromFile;
        ASSERT_TRUE(Load(fromMemory, noEnd));
        EXPECT_TRUE(SameImage(fromMemory, expected));
        ASSERT_TRUE(fromFile.LoadImageFile(WriteFile(dir, "no-end.jpg", noEnd)));
        EXPECT_TRUE(SameImage(fromFile, expected));
        if (!c.progressive) {
            // Decoded on several threads as well.
            SetImageThreadCount(8);
            CxImage parallel;
            EXPECT_TRUE(ImageCodecs::DecodeJpegParallel(reinterpret_cast<const std::uint8_t*>(noEnd.constData()),
                                                        std::size_t(noEnd.size()), 1, parallel, 8192));
            SetImageThreadCount(0);
            EXPECT_TRUE(SameImage(parallel, expected));
        }
    }
}

TEST(JpegFileShapes, AFileWhoseDataStopEarlyIsStillRefused)
{
    const QByteArray baseline = EncodePhoto(640, 480, false);
    const QByteArray progressive = EncodePhoto(640, 480, true);
    const QByteArray largeBaseline = EncodePhoto(1800, 1400, false, 97);
    const qsizetype lastScan = progressive.lastIndexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(lastScan, 0);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in the data", baseline.left(baseline.size() * 2 / 3)},
        {"last data bytes missing", baseline.left(baseline.size() - 6)},
        {"cut in the data of a large file", largeBaseline.left(largeBaseline.size() - 5000)},
        {"a large file without its last data byte and end marker", largeBaseline.left(largeBaseline.size() - 3)},
        {"progressive cut in its last scan", progressive.left(progressive.size() - 40)},
        // Every scan but the last is complete: a blurred picture, not the
        // picture.
        {"progressive cut before its last scan", progressive.left(lastScan)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage fromMemory, fromFile, parallel;
        EXPECT_FALSE(Load(fromMemory, c.bytes));
        EXPECT_FALSE(fromFile.LoadImageFile(WriteFile(dir, "cut.jpg", c.bytes)));
        SetImageThreadCount(8);
        EXPECT_FALSE(ImageCodecs::DecodeJpegParallel(reinterpret_cast<const std::uint8_t*>(c.bytes.constData()),
                                                     std::size_t(c.bytes.size()), 1, parallel, 8192));
        SetImageThreadCount(0);
    }
}

TEST(JpegFileShapes, TheColourSpaceMarkersReachEveryThread)
{
    // libjpeg takes the colour space from the JFIF and Adobe markers: the
    // strips of the decode on several threads must see the same, here
    // behind a megabyte of other segments. The last file's Adobe marker
    // says RGB over YCbCr data: libjpeg shows other colours for it, and so
    // must every strip.
    const struct
    {
        ColourMarkers markers;
        int adobeTransform; // written over the marker's own; -1: as written
    } cases[] = {
        {{"JFIF"}, -1},
        {{"grey", JCS_GRAYSCALE}, -1},
        {{"Adobe", JCS_YCbCr, false, true}, -1},
        {{"JFIF and Adobe", JCS_YCbCr, true, true}, -1},
        {{"Adobe saying RGB", JCS_YCbCr, false, true}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markers.name);
        const QByteArray asWritten = WithHeaders(EncodePhoto(1200, 900, false, 90, 5, c.markers), 1);
        QByteArray jpeg = asWritten;
        if (c.adobeTransform >= 0) {
            const qsizetype adobe = jpeg.indexOf(QByteArray("\xFF\xEE\x00\x0E"
                                                            "Adobe",
                                                            9));
            ASSERT_GT(adobe, 0);
            jpeg[adobe + 4 + 11] = char(c.adobeTransform);
        }
        SetImageThreadCount(1);
        CxImage expected;
        ASSERT_TRUE(Load(expected, jpeg));
        SetImageThreadCount(8);
        CxImage parallel;
        ASSERT_TRUE(ImageCodecs::DecodeJpegParallel(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                                    std::size_t(jpeg.size()), 1, parallel, 16384));
        SetImageThreadCount(0);
        EXPECT_TRUE(SameImage(parallel, expected));
        if (c.adobeTransform >= 0) {
            // The marker changes what libjpeg shows.
            CxImage original;
            ASSERT_TRUE(Load(original, asWritten));
            EXPECT_FALSE(SameImage(expected, original));
        }
    }
}
