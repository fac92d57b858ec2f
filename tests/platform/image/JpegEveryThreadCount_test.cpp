// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A JPEG gets one answer whatever the number of cores: with the limits of
// the decode on several threads lowered, small files take that path, and
// they must be refused by it exactly when the decode on one thread refuses
// them, and otherwise give its pixels. Odd frames (sampling factors that
// libjpeg refuses only when it starts decoding) must never crash it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include <QTemporaryDir>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/platform/image/LibjpegCodec.h"

namespace {

bool LoadOn(int threads, const QByteArray& bytes, CxImage& image);

// Small files on every thread count: the parallel path from the first byte,
// with a few hundred bytes of data per thread.
class JpegEveryThreadCount : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_saved = ImageCodecs::GetJpegParallelLimits();
        ImageCodecs::JpegParallelLimits lowered;
        lowered.fromBytes = 1;
        lowered.minBytesPerThread = 256;
        ImageCodecs::SetJpegParallelLimits(lowered);
    }
    void TearDown() override
    {
        ImageCodecs::SetJpegParallelLimits(m_saved);
        SetImageThreadCount(0);
    }

    // The bytes loaded from memory on 1 and 8 threads, and from the file at
    // path read whole and as a stream in blocks: every path shows the
    // picture with expected's pixels, or every path refuses it, as shown
    // says. fileChecks adds the caller's own checks of the file on each path.
    void ExpectOnEveryPath(const QByteArray& bytes, bool shown, const CxImage& expected, const QString& path,
                           const std::function<void()>& fileChecks = {})
    {
        for (int threads : {1, 8}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads");
            CxImage fromMemory;
            EXPECT_EQ(LoadOn(threads, bytes, fromMemory), shown);
            if (shown) {
                EXPECT_TRUE(SameImage(fromMemory, expected));
            }
            for (bool stream : {false, true}) {
                SCOPED_TRACE(stream ? "file read as a stream" : "file read whole");
                if (stream)
                    ImageCodecs::SetJpegParallelLimits({});
                CxImage fromFile;
                EXPECT_EQ(fromFile.LoadImageFile(path, ImageTypeJpeg), shown);
                if (shown) {
                    EXPECT_TRUE(SameImage(fromFile, expected));
                }
                if (fileChecks)
                    fileChecks();
                SetUp();
            }
        }
    }

    ImageCodecs::JpegParallelLimits m_saved;
};

struct Sampling
{
    const char* name;
    int components;     // 1 grey, 3 YCbCr, 4 CMYK
    int h0 = 1, v0 = 1; // the first component's factors
};

// A noisy picture (many long codes and stuffed bytes) with gradients and
// stripes, encoded by libjpeg: a few kilobytes, tall enough for eight
// pieces of at least four rows of units each.
QByteArray EncodeNoisy(const Sampling& s, int w, int h, unsigned seed = 5)
{
    std::mt19937 random(seed);
    const int n = s.components;
    std::vector<std::uint8_t> row(std::size_t(w) * std::size_t(n));
    const J_COLOR_SPACE space = n == 1 ? JCS_GRAYSCALE : n == 3 ? JCS_RGB : JCS_CMYK;
    return LibjpegEncode(
        w, h, n, space, 85,
        [&](jpeg_compress_struct& cinfo) {
            cinfo.comp_info[0].h_samp_factor = s.h0;
            cinfo.comp_info[0].v_samp_factor = s.v0;
        },
        [&](int y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < n; ++c) {
                    int value = (x * (c + 2) + y * (3 - c % 3)) % 256;
                    if ((x / 16 + y / 16) % 2 == 0)
                        value = (value + int(random() % 96)) % 256;
                    if ((y / 11) % 4 == 0)
                        value = 255 - value;
                    row[std::size_t(x) * std::size_t(n) + std::size_t(c)] = std::uint8_t(value);
                }
            return row.data();
        });
}

bool LoadOn(int threads, const QByteArray& bytes, CxImage& image)
{
    SetImageThreadCount(threads);
    return image.LoadImageData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
                               ImageTypeJpeg);
}

// The one-thread answer, and the same answer on 2 and 8 threads: refused on
// all, or the same pixels on all.
::testing::AssertionResult SameAnswerOnEveryThreadCount(const QByteArray& bytes, bool* shown = nullptr)
{
    CxImage one;
    const bool oneShown = LoadOn(1, bytes, one);
    if (shown)
        *shown = oneShown;
    for (int threads : {2, 8}) {
        CxImage many;
        const bool manyShown = LoadOn(threads, bytes, many);
        if (manyShown != oneShown)
            return ::testing::AssertionFailure() << (oneShown ? "shown" : "refused") << " on one thread, "
                                                 << (manyShown ? "shown" : "refused") << " on " << threads;
        if (manyShown) {
            const ::testing::AssertionResult same = SameImage(many, one);
            if (!same)
                return ::testing::AssertionFailure() << "on " << threads << " threads: " << same.message();
        } else if (many.IsImageValid()) {
            return ::testing::AssertionFailure() << "refused on " << threads << " threads, yet an image is left";
        }
    }
    return ::testing::AssertionSuccess();
}

// The offset of the frame's first sampling byte (SOF0).
qsizetype FirstSamplingByte(const QByteArray& jpeg)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    return sof < 0 ? -1 : sof + 2 + 2 + 6 + 1;
}

} // namespace

TEST_F(JpegEveryThreadCount, TheLoweredLimitsSendSmallFilesToTheParallelDecode)
{
    // The premise of the tests below: a file of a few kilobytes is decoded
    // on several threads, with libjpeg's pixels.
    const QByteArray jpeg = EncodeNoisy({"4:2:0", 3, 2, 2}, 160, 640);
    SetImageThreadCount(8);
    CxImage parallel;
    ASSERT_TRUE(ImageCodecs::DecodeJpegParallel(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                                std::size_t(jpeg.size()), 1, parallel,
                                                ImageCodecs::GetJpegParallelLimits().minBytesPerThread));
    CxImage one;
    ASSERT_TRUE(LoadOn(1, jpeg, one));
    EXPECT_TRUE(SameImage(parallel, one));
}

TEST_F(JpegEveryThreadCount, EverySamplingOfTheFrameIsRefusedOrDecodedAsOnOneThread)
{
    // Three components sampled 2x2 each make twelve blocks in a unit, more
    // than an interleaved scan may hold: libjpeg refuses that only when it
    // starts decoding. Around it, each sampling byte of grey, three- and
    // four-component frames set to every factor from 0 to 5.
    const int w = 160, h = 640;
    QByteArray allTwoByTwo = EncodeNoisy({"4:2:0", 3, 2, 2}, w, h);
    const qsizetype sampling = FirstSamplingByte(allTwoByTwo);
    ASSERT_GT(sampling, 0);
    ASSERT_EQ(allTwoByTwo[sampling], char(0x22));
    allTwoByTwo[sampling + 3] = char(0x22);
    allTwoByTwo[sampling + 6] = char(0x22);
    {
        SCOPED_TRACE("three components sampled 2x2");
        bool shown = true;
        EXPECT_TRUE(SameAnswerOnEveryThreadCount(allTwoByTwo, &shown));
        EXPECT_FALSE(shown);
    }
    const struct
    {
        const char* name;
        QByteArray jpeg;
    } bases[] = {
        {"all 2x2", allTwoByTwo},
        {"grey", EncodeNoisy({"grey", 1}, w, h)},
        {"4:4:4", EncodeNoisy({"4:4:4", 3}, w, h)},
        {"4:2:0", EncodeNoisy({"4:2:0", 3, 2, 2}, w, h)},
        {"four components", EncodeNoisy({"CMYK", 4}, w, h)},
    };
    for (const auto& base : bases) {
        const qsizetype first = FirstSamplingByte(base.jpeg);
        ASSERT_GT(first, 0);
        const int components = std::uint8_t(base.jpeg[first - 2]);
        for (int c = 0; c < components; ++c)
            for (int nibble = 0; nibble < 2; ++nibble)
                for (int factor = 0; factor <= 5; ++factor) {
                    QByteArray jpeg = base.jpeg;
                    const qsizetype at = first + qsizetype(3) * c;
                    const int byte = std::uint8_t(jpeg[at]);
                    jpeg[at] = char(nibble == 0 ? (factor << 4) | (byte & 15) : (byte & 0xF0) | factor);
                    SCOPED_TRACE(::testing::Message()
                                 << base.name << ", component " << c << (nibble ? " v=" : " h=") << factor);
                    EXPECT_TRUE(SameAnswerOnEveryThreadCount(jpeg));
                }
    }
}

TEST_F(JpegEveryThreadCount, ACompletePictureFollowedByJunkInsteadOfItsEndMarkerIsShownOnEveryThreadCount)
{
    // Some copying tools leave the rest of a block of zeros, or a line of
    // text, where the closing marker belongs. The scan is complete: every
    // thread count shows the picture. A file whose data stop early stays
    // refused on every thread count.
    const QByteArray baseline = EncodeNoisy({"4:2:0", 3, 2, 2}, 160, 640);
    const QByteArray grey = EncodeNoisy({"grey", 1}, 160, 640);
    const QByteArray progressive = LibjpegEncode(
        96, 64, 3, JCS_RGB, 80, [](jpeg_compress_struct& cinfo) { jpeg_simple_progression(&cinfo); },
        [row = std::vector<std::uint8_t>(std::size_t(96) * 3)](int y) mutable {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = std::uint8_t(i * 7 + std::size_t(y) * 13);
            return row.data();
        });
    const auto withoutEnd = [](const QByteArray& jpeg) { return jpeg.left(jpeg.size() - 2); };
    const QByteArray zeros(300, '\0');
    const QByteArray text("Saved by PhotoCopy 2.1 - all rights reserved\r\n");
    const struct
    {
        const char* name;
        const QByteArray& intact;
        QByteArray bytes;
        bool shown;
    } cases[] = {
        {"zeros instead of the end marker", baseline, withoutEnd(baseline) + zeros, true},
        {"text instead of the end marker", baseline, withoutEnd(baseline) + text, true},
        {"two zero bytes instead of the end marker", baseline, withoutEnd(baseline) + QByteArray(2, '\0'), true},
        {"grey, zeros instead of the end marker", grey, withoutEnd(grey) + zeros, true},
        {"progressive, text instead of the end marker", progressive, withoutEnd(progressive) + text, true},
        {"only the end marker missing", baseline, withoutEnd(baseline), true},
        {"junk before the end marker", baseline, withoutEnd(baseline) + text + QByteArray("\xFF\xD9", 2), true},
        {"cut in the data", baseline, baseline.left(baseline.size() / 2), false},
        {"cut in the data, zeros after it", baseline, baseline.left(baseline.size() / 2) + zeros, false},
        {"last data bytes missing", baseline, baseline.left(baseline.size() - 8), false},
        {"progressive, cut in its last scan", progressive, progressive.left(progressive.size() - 30), false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = !c.shown;
        EXPECT_TRUE(SameAnswerOnEveryThreadCount(c.bytes, &shown));
        EXPECT_EQ(shown, c.shown);
        CxImage expected;
        ASSERT_TRUE(LoadOn(1, c.intact, expected));
        ExpectOnEveryPath(c.bytes, c.shown, expected, WriteFile(dir, "photo.jpg", c.bytes));
    }
}

TEST_F(JpegEveryThreadCount, DamagedFilesGetOneAnswerOnEveryThreadCount)
{
    // Cut, changed, inserted and removed bytes in the data, and junk where
    // the end belongs: whatever one thread says of each, so do the others.
    std::mt19937 random(99);
    for (const Sampling& s : {Sampling{"4:2:0", 3, 2, 2}, Sampling{"4:2:2", 3, 2, 1}, Sampling{"grey", 1}}) {
        const QByteArray jpeg = EncodeNoisy(s, 160, 640, 9);
        const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
        ASSERT_GT(scan, 0);
        const qsizetype data = scan + 14, dataBytes = jpeg.size() - 2 - data;
        for (int round = 0; round < 60; ++round) {
            QByteArray damaged = jpeg;
            const qsizetype at = data + qsizetype(random() % unsigned(dataBytes));
            switch (round % 5) {
            case 0:
                damaged.truncate(at);
                break;
            case 1:
                damaged[at] = char(damaged[at] ^ char(1 + random() % 255));
                break;
            case 2: {
                const QByteArray junk(int(random() % 50), random() % 3 ? '\0' : '\xFF');
                damaged = damaged.left(damaged.size() - 2 - qsizetype(random() % 40)) + junk;
                break;
            }
            case 3:
                damaged.insert(at, char(random()));
                break;
            default:
                damaged.remove(at, 1 + qsizetype(random() % 4));
            }
            SCOPED_TRACE(::testing::Message() << s.name << ", round " << round);
            EXPECT_TRUE(SameAnswerOnEveryThreadCount(damaged));
        }
    }
}

namespace {

// Random bytes of the given length, with a marker-like pair (0xFF and a
// marker code) every few bytes: the junk that some tools leave where the
// end marker belongs.
QByteArray BinaryJunk(int length, unsigned seed)
{
    static constexpr std::uint8_t kCodes[] = {0xD8, 0xC0, 0xC4, 0xDA, 0xDB, 0xDD, 0xE1, 0xFE, 0xD0, 0x01, 0x02, 0xFF};
    std::mt19937 random(seed);
    QByteArray junk(length, '\0');
    for (int i = 0; i < length; ++i)
        junk[i] = char(random() % 256);
    for (int i = int(random() % 5); i + 1 < length; i += 3 + int(random() % 9)) {
        junk[i] = char(0xFF);
        junk[i + 1] = char(kCodes[random() % std::size(kCodes)]);
    }
    return junk;
}

// libjpeg's own picture of the bytes at 1/denom, as a CxImage; false when
// libjpeg gives no whole picture.
bool LibjpegPicture(const QByteArray& bytes, int denom, CxImage& image)
{
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    if (!LibjpegDecode(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), denom,
                       pixels, w, h))
        return false;
    if (!image.Create(w, h))
        return false;
    for (int y = 0; y < h; ++y)
        std::memcpy(image.GetRowBits(y), pixels.data() + std::size_t(y) * std::size_t(w) * 3, std::size_t(w) * 3);
    return true;
}

} // namespace

TEST_F(JpegEveryThreadCount, BinaryJunkInsteadOfTheEndMarkerShowsWhatLibjpegShows)
{
    // Binary junk where the end marker belongs, holding bytes that look
    // like markers (a second start, tables, a scan, a frame): libjpeg
    // complains of it only once the last row is out, and shows the whole
    // picture. Every path and thread count shows it too, with libjpeg's
    // pixels; a scan cut short and followed by such junk stays refused.
    const struct
    {
        const char* name;
        QByteArray jpeg;
    } bases[] = {
        {"4:2:0", EncodeNoisy({"4:2:0", 3, 2, 2}, 160, 640)},
        {"grey", EncodeNoisy({"grey", 1}, 160, 640)},
        {"4:2:2", EncodeNoisy({"4:2:2", 3, 2, 1}, 160, 640)},
    };
    QTemporaryDir dir;
    for (const auto& base : bases) {
        const QByteArray withoutEnd = base.jpeg.left(base.jpeg.size() - 2);
        for (int length : {1, 2, 5, 40, 700})
            for (unsigned seed = 1; seed <= 4; ++seed) {
                const QByteArray junk = BinaryJunk(length, seed * 31 + unsigned(length));
                SCOPED_TRACE(::testing::Message() << base.name << ", " << length << " bytes of junk, seed " << seed
                                                  << ", junk starts " << junk.left(8).toHex(' ').constData());
                const QByteArray bytes = withoutEnd + junk;
                CxImage expected;
                ASSERT_TRUE(LibjpegPicture(bytes, 1, expected)) << "libjpeg shows no picture";
                CxImage expectedHalf;
                ASSERT_TRUE(LibjpegPicture(bytes, 2, expectedHalf));
                const QString path = WriteFile(dir, "photo.jpg", bytes);
                ExpectOnEveryPath(bytes, true, expected, path, [&] {
                    CxImage half;
                    QSize fullSize;
                    EXPECT_TRUE(half.LoadImageFile(
                        path, ImageTypeJpeg, [](QSize full) { return full / 2; }, fullSize));
                    EXPECT_TRUE(SameImage(half, expectedHalf));
                    EXPECT_EQ(fullSize, QSize(160, 640));
                });
                // The same junk after a scan that stops halfway.
                const QByteArray cut = base.jpeg.left(base.jpeg.size() / 2) + junk;
                for (int threads : {1, 8}) {
                    SCOPED_TRACE(::testing::Message() << "cut halfway, " << threads << " threads");
                    CxImage image;
                    EXPECT_FALSE(LoadOn(threads, cut, image));
                    EXPECT_FALSE(image.IsImageValid());
                }
            }
    }
}
