// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A baseline JPEG decoded on several threads gives exactly the pixels of
// libjpeg decoding it in one pass, for every sampling, table kind, size and
// scale; files it does not take, and damaged ones, are left to the decode
// on one thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include <QTemporaryDir>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/LibjpegCodec.h"

namespace {

struct Encoding
{
    const char* name;
    int components = 3; // 1: grey
    int h = 1, v = 1;   // the first component's sampling
    bool optimized = false;
    int restartRows = 0;
    bool progressive = false;
    int quality = 90;
};

// A photo-like picture with what makes Huffman data hard: noise (long
// codes, many 0xFF bytes to stuff), smooth gradients, flat areas (long
// runs of end-of-block codes) and sharp edges.
std::vector<std::uint8_t> Picture(int w, int h, int components, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 28.0);
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * std::size_t(components));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool flat = x > w * 2 / 3 && y < h / 3;
            const bool stripes = y > h * 2 / 3 && (x / 7) % 2 == 0;
            for (int c = 0; c < components; ++c) {
                double value = flat ? 40.0 + 60 * c : 255.0 * (x + y * (c + 1)) / (w + h * (c + 1));
                if (!flat && x < w / 2)
                    value += noise(random);
                if (stripes)
                    value = 255 - value;
                pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(components) + std::size_t(c)] =
                    std::uint8_t(std::clamp(value, 0.0, 255.0));
            }
        }
    return pixels;
}

QByteArray Encode(const Encoding& e, int w, int h, unsigned seed = 1)
{
    const std::vector<std::uint8_t> pixels = Picture(w, h, e.components, seed);
    const std::size_t stride = std::size_t(w) * std::size_t(e.components);
    return LibjpegEncode(
        w, h, e.components, e.components == 1 ? JCS_GRAYSCALE : JCS_RGB, e.quality,
        [&](jpeg_compress_struct& cinfo) {
            if (e.components == 3) {
                cinfo.comp_info[0].h_samp_factor = e.h;
                cinfo.comp_info[0].v_samp_factor = e.v;
            }
            cinfo.optimize_coding = e.optimized ? TRUE : FALSE;
            cinfo.restart_in_rows = e.restartRows;
            if (e.progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int y) { return const_cast<JSAMPROW>(pixels.data() + stride * std::size_t(y)); });
}

// libjpeg's own decode in one pass, at 1/denom, as the image keeps its rows
// (BGR, bottom row first); empty when libjpeg fails or warns.
std::vector<std::uint8_t> Reference(const QByteArray& jpeg, int denom, int& w, int& h)
{
    std::vector<std::uint8_t> pixels;
    bool warned = false;
    if (!LibjpegDecode(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()), denom, pixels,
                       w, h, &warned) ||
        warned)
        return {};
    return pixels;
}

// Row by row against the reference; the first differing row when any.
::testing::AssertionResult SamePixels(const CxImage& image, const std::vector<std::uint8_t>& reference, int w, int h)
{
    if (image.GetImageWidth() != w || image.GetImageHeight() != h)
        return ::testing::AssertionFailure() << "size " << image.GetImageWidth() << " x " << image.GetImageHeight()
                                             << ", expected " << w << " x " << h;
    for (int y = 0; y < h; ++y)
        if (std::memcmp(image.GetRowBits(y), reference.data() + std::size_t(y) * std::size_t(w) * 3,
                        std::size_t(w) * 3) != 0)
            return ::testing::AssertionFailure() << "row " << (h - 1 - y) << " from the top differs";
    return ::testing::AssertionSuccess();
}

bool DecodeInParallel(const QByteArray& jpeg, int denom, CxImage& image, std::size_t minBytesPerThread = 8 * 1024)
{
    return ImageCodecs::DecodeJpegParallel(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                           std::size_t(jpeg.size()), denom, image, minBytesPerThread);
}

class JpegParallel : public ::testing::Test
{
  protected:
    void SetUp() override { SetImageThreadCount(8); }
    void TearDown() override { SetImageThreadCount(0); }
};

} // namespace

TEST_F(JpegParallel, SamePixelsAsOnePassForEverySamplingTableAndScale)
{
    const Encoding encodings[] = {
        {"4:4:4", 3, 1, 1},
        {"4:2:2", 3, 2, 1},
        {"4:2:0", 3, 2, 2},
        {"4:4:0", 3, 1, 2},
        {"grey", 1},
        {"4:2:0 optimised tables", 3, 2, 2, true},
        {"4:4:4 optimised tables", 3, 1, 1, true},
        {"grey optimised tables", 1, 1, 1, true},
        {"4:2:0 quality 100", 3, 2, 2, false, 0, false, 100},
        {"4:4:4 quality 40", 3, 1, 1, false, 0, false, 40},
    };
    // Neither size a multiple of a unit: the last column and row of units
    // are partial.
    const int w = 1019, h = 771;
    for (const Encoding& e : encodings) {
        const QByteArray jpeg = Encode(e, w, h);
        for (int denom : {1, 2, 4, 8}) {
            SCOPED_TRACE(::testing::Message() << e.name << ", 1/" << denom);
            int rw = 0, rh = 0;
            const std::vector<std::uint8_t> reference = Reference(jpeg, denom, rw, rh);
            ASSERT_FALSE(reference.empty());
            CxImage image;
            ASSERT_TRUE(DecodeInParallel(jpeg, denom, image));
            EXPECT_TRUE(SamePixels(image, reference, rw, rh));
        }
    }
}

TEST_F(JpegParallel, AnyNumberOfThreadsAndPieceSizeGivesTheSamePixels)
{
    // A photo cut in pieces of a kilobyte, and a small one in pieces so
    // short that each holds only a few rows of units.
    const struct
    {
        int w, h;
        std::size_t minBytesPerThread;
    } pictures[] = {{1200, 900, 1024}, {200, 160, 64}};
    for (const auto& picture : pictures) {
        const QByteArray jpeg = Encode({"4:2:0", 3, 2, 2}, picture.w, picture.h, 7);
        int rw = 0, rh = 0;
        const std::vector<std::uint8_t> reference = Reference(jpeg, 2, rw, rh);
        for (int threads : {2, 3, 5, 16, 40}) {
            SCOPED_TRACE(::testing::Message() << picture.w << " x " << picture.h << ", " << threads << " threads");
            SetImageThreadCount(threads);
            CxImage image;
            ASSERT_TRUE(DecodeInParallel(jpeg, 2, image, picture.minBytesPerThread));
            EXPECT_TRUE(SamePixels(image, reference, rw, rh));
        }
    }
}

TEST_F(JpegParallel, FilesItDoesNotTakeAreLeftToTheDecodeOnOneThread)
{
    const int w = 900, h = 700;
    const struct
    {
        const char* name;
        QByteArray jpeg;
    } cases[] = {
        {"progressive", Encode({"progressive", 3, 2, 2, false, 0, true}, w, h)},
        {"restart markers", Encode({"restart markers", 3, 2, 2, false, 2}, w, h)},
        {"too small for two threads", Encode({"small", 3, 2, 2}, 64, 48)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        EXPECT_FALSE(DecodeInParallel(c.jpeg, 1, image));
        EXPECT_FALSE(image.IsImageValid());
        // The loader still shows it, through the decode on one thread.
        int rw = 0, rh = 0;
        const std::vector<std::uint8_t> reference = Reference(c.jpeg, 1, rw, rh);
        CxImage loaded;
        ASSERT_TRUE(loaded.LoadImageFile(WriteFile(dir, "case.jpg", c.jpeg), ImageTypeJpeg));
        EXPECT_TRUE(SamePixels(loaded, reference, rw, rh));
    }
}

TEST_F(JpegParallel, DamagedOrCutDataIsNeverDecodedDifferently)
{
    const QByteArray jpeg = Encode({"4:2:0", 3, 2, 2}, 1000, 800, 3);
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        QByteArray damaged = jpeg;
        const qsizetype at = scan + 20 + qsizetype(random() % unsigned(jpeg.size() - scan - 40));
        if (round % 4 == 3)
            damaged.truncate(at); // cut off
        else
            damaged[at] = char(damaged[at] ^ char(1 + random() % 255)); // one byte changed
        SCOPED_TRACE(::testing::Message() << "round " << round << ", byte " << at);
        CxImage image;
        if (DecodeInParallel(damaged, 2, image)) {
            // Taken only when libjpeg reads the same stream without a fault.
            int rw = 0, rh = 0;
            const std::vector<std::uint8_t> reference = Reference(damaged, 2, rw, rh);
            ASSERT_FALSE(reference.empty());
            EXPECT_TRUE(SamePixels(image, reference, rw, rh));
        } else {
            EXPECT_FALSE(image.IsImageValid());
        }
    }
}

TEST_F(JpegParallel, AHuffmanTableWithMoreCodesThanItsLengthsHoldIsRefused)
{
    // The first table's counts rewritten to two codes of one bit (the whole
    // code space) and all the others of two bits: none of those fits.
    QByteArray jpeg = Encode({"4:2:0", 3, 2, 2}, 800, 600, 9);
    const qsizetype table = jpeg.indexOf(QByteArray("\xFF\xC4", 2));
    ASSERT_GT(table, 0);
    const qsizetype counts = table + 5;
    int total = 0;
    for (int i = 0; i < 16; ++i)
        total += std::uint8_t(jpeg[counts + i]);
    ASSERT_GT(total, 2);
    for (int i = 0; i < 16; ++i)
        jpeg[counts + i] = char(i == 0 ? 2 : i == 1 ? total - 2 : 0);
    CxImage image;
    EXPECT_FALSE(DecodeInParallel(jpeg, 1, image));
    EXPECT_FALSE(image.IsImageValid());
    CxImage loaded;
    EXPECT_FALSE(loaded.LoadImageData(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()),
                                      ImageTypeJpeg));
}

TEST_F(JpegParallel, ALargePhotoLoadedSmallerDecodesOnEveryThreadWithTheSamePixels)
{
    // Over a megabyte: the loader reads the whole file and takes the
    // parallel path.
    const QByteArray jpeg = Encode({"4:4:4 quality 97", 3, 1, 1, false, 0, false, 97}, 1800, 1400, 5);
    ASSERT_GT(jpeg.size(), 1024 * 1024);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "photo.jpg", jpeg);
    int rw = 0, rh = 0;
    const std::vector<std::uint8_t> reference = Reference(jpeg, 2, rw, rh);
    CxImage image;
    QSize fullSize;
    ASSERT_TRUE(image.LoadImageFile(
        path, ImageTypeJpeg, [](QSize) { return QSize(800, 600); }, fullSize));
    EXPECT_EQ(fullSize, QSize(1800, 1400));
    EXPECT_TRUE(SamePixels(image, reference, rw, rh));
}

TEST_F(JpegParallel, LongSegmentsAreSkippedAcrossTheReadersBlocks)
{
    // Six application segments of 60,000 bytes ahead of the picture: the
    // decoder skips them over several of the file reader's blocks, and over
    // the strips' own leading bytes when the file is large enough to be
    // decoded on every thread.
    const QByteArray segment = QByteArray("\xFF\xE9\xEA\x62", 4) + QByteArray(59998, '\x5A');
    QTemporaryDir dir;
    for (const auto& [w, h, quality] : {std::tuple{600, 400, 90}, std::tuple{1800, 1400, 97}}) {
        const QByteArray plain = Encode({"4:2:0", 3, 2, 2, false, 0, false, quality}, w, h, 13);
        QByteArray padded = plain.left(2);
        for (int i = 0; i < 6; ++i)
            padded += segment;
        padded += plain.mid(2);
        SCOPED_TRACE(::testing::Message() << padded.size() << " bytes");
        int rw = 0, rh = 0;
        const std::vector<std::uint8_t> reference = Reference(plain, 1, rw, rh);
        CxImage loaded;
        ASSERT_TRUE(loaded.LoadImageFile(WriteFile(dir, "padded.jpg", padded), ImageTypeJpeg));
        EXPECT_TRUE(SamePixels(loaded, reference, rw, rh));
    }
}
