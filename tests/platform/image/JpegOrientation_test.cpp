// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A photo taken upright on a phone is stored on its side with an EXIF
// orientation saying how to turn it: the loader shows it upright, on one
// thread and on many, at full and at reduced size. A broken EXIF block
// leaves the picture as stored.
#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "platform/image/ImageOrientation.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/platform/image/LibjpegCodec.h"
#include "tests/platform/image/OrientedPictures.h"

namespace {

class JpegOrientation : public ::testing::Test
{
  protected:
    void SetUp() override { m_saved = ImageCodecs::GetJpegParallelLimits(); }
    void TearDown() override
    {
        ImageCodecs::SetJpegParallelLimits(m_saved);
        SetImageThreadCount(0);
    }

    static void LowerParallelLimits()
    {
        ImageCodecs::JpegParallelLimits lowered;
        lowered.fromBytes = 1;
        lowered.minBytesPerThread = 256;
        ImageCodecs::SetJpegParallelLimits(lowered);
    }

    ImageCodecs::JpegParallelLimits m_saved;
};

QByteArray EncodeStored(const QImage& stored)
{
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    return LibjpegEncode(
        rgb.width(), rgb.height(), 3, JCS_RGB, 95,
        [](jpeg_compress_struct& cinfo) {
            cinfo.comp_info[0].h_samp_factor = 1;
            cinfo.comp_info[0].v_samp_factor = 1;
        },
        [&](int y) { return const_cast<JSAMPROW>(rgb.constScanLine(y)); });
}

QByteArray Segment(int marker, const QByteArray& body)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    s.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    return s + body;
}

// The file with the given segments right after its start marker.
QByteArray WithSegments(const QByteArray& jpeg, const QByteArray& segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

CxImage FromQImage(const QImage& image)
{
    CxImage result;
    EXPECT_TRUE(result.CreateImageFromBitmap(image));
    return result;
}

bool LoadBytes(const QByteArray& bytes, CxImage& image)
{
    return image.LoadImageData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
                               ImageTypeJpeg);
}

} // namespace

TEST_F(JpegOrientation, EveryOrientationIsShownUprightOnEveryPath)
{
    // Odd sides: the middle row and column of a flip stay in place.
    const int w = 47, h = 63;
    const QImage upright = Upright(w, h);
    QTemporaryDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "orientation " << orientation << (bigEndian ? ", MM" : ", II"));
            const QByteArray plain = EncodeStored(Stored(upright, orientation));
            const QByteArray jpeg = WithSegments(plain, Segment(0xE1, ExifBody(orientation, bigEndian)));
            // Exactly the stored picture's pixels, turned: the turn loses
            // nothing of the decoded picture.
            CxImage stored;
            ASSERT_TRUE(LoadBytes(plain, stored));
            const CxImage expected = FromQImage(Shown(stored.MakeImageBitmap(), orientation));
            ASSERT_EQ(expected.GetImageWidth(), w);
            ASSERT_EQ(expected.GetImageHeight(), h);
            // Upright: each quarter has its colour (JPEG moves them a little).
            const struct
            {
                int x, y, r, g, b;
            } corners[] = {
                {2, h - 3, 231, 31, 31}, {w - 3, h - 3, 31, 231, 31}, {2, 2, 31, 31, 231}, {w - 3, 2, 236, 236, 236}};
            for (const auto& c : corners) {
                const RgbQuad p = expected.GetImagePixel(c.x, c.y);
                EXPECT_NEAR(p.rgbRed, c.r, 30);
                EXPECT_NEAR(p.rgbGreen, c.g, 30);
                EXPECT_NEAR(p.rgbBlue, c.b, 30);
            }
            for (int threads : {1, 8}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads");
                SetImageThreadCount(threads);
                LowerParallelLimits();
                CxImage fromMemory;
                ASSERT_TRUE(LoadBytes(jpeg, fromMemory));
                EXPECT_TRUE(SameImage(fromMemory, expected));
                const QString path = WriteFile(dir, "photo.jpg", jpeg);
                CxImage fromFile;
                ASSERT_TRUE(fromFile.LoadImageFile(path, ImageTypeJpeg));
                EXPECT_TRUE(SameImage(fromFile, expected));
                // At half size: the size asked for is the upright one, and
                // the full size reported is upright too.
                ImageCodecs::SetJpegParallelLimits(m_saved);
                CxImage reduced, reducedStored;
                QSize fullSize, storedFullSize;
                QSize asked;
                ASSERT_TRUE(reduced.LoadImageFile(
                    path, ImageTypeJpeg,
                    [&](QSize full) {
                        asked = full;
                        return full / 2;
                    },
                    fullSize));
                EXPECT_EQ(asked, QSize(w, h));
                EXPECT_EQ(fullSize, QSize(w, h));
                ASSERT_TRUE(reducedStored.LoadImageFile(
                    WriteFile(dir, "plain.jpg", plain), ImageTypeJpeg, [](QSize full) { return full / 2; },
                    storedFullSize));
                EXPECT_EQ(reduced.GetImageWidth(), (w + 1) / 2);
                EXPECT_EQ(reduced.GetImageHeight(), (h + 1) / 2);
                EXPECT_TRUE(SameImage(reduced, FromQImage(Shown(reducedStored.MakeImageBitmap(), orientation))));
            }
        }
}

TEST_F(JpegOrientation, ABrokenOrOddExifBlockLeavesThePictureAsStored)
{
    const QImage upright = Upright(48, 64);
    const QByteArray plain = EncodeStored(Stored(upright, 6));
    CxImage stored;
    ASSERT_TRUE(LoadBytes(plain, stored));
    QByteArray good = ExifBody(6, false);
    const auto changed = [&](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // Offsets in the body: TIFF header at 6, directory at 6 + 8 = 14, its
    // entries from 16, the orientation entry at 28 (type at 30, count at
    // 32, value at 36).
    const struct
    {
        const char* name;
        QByteArray segments;
    } cases[] = {
        {"orientation 0", Segment(0xE1, changed(36, QByteArray("\0\0", 2)))},
        {"orientation 9", Segment(0xE1, changed(36, QByteArray("\x09\0", 2)))},
        {"orientation as a LONG", Segment(0xE1, changed(30, QByteArray("\x04\0", 2)))},
        {"two orientation values", Segment(0xE1, changed(32, QByteArray("\x02\0\0\0", 4)))},
        {"directory past the end", Segment(0xE1, changed(10, QByteArray("\xF0\xFF\0\0", 4)))},
        {"directory offset near 4 GiB", Segment(0xE1, changed(10, QByteArray("\xFC\xFF\xFF\xFF", 4)))},
        {"more entries than the block holds", Segment(0xE1, changed(14, QByteArray("\xFF\xFF", 2)))},
        {"no TIFF header", Segment(0xE1, changed(6, QByteArray("XX*\0", 4)))},
        {"cut after the directory count", Segment(0xE1, good.left(18))},
        {"only the EXIF name", Segment(0xE1, good.left(6))},
        {"an empty APP1", Segment(0xE1, QByteArray())},
        {"the orientation in another application segment", Segment(0xE2, good)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage loaded;
        ASSERT_TRUE(LoadBytes(WithSegments(plain, c.segments), loaded));
        EXPECT_TRUE(SameImage(loaded, stored));
    }
    // The first EXIF block counts, after any other APP1 (XMP); a later one
    // is passed over.
    const QByteArray xmp = Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41));
    const CxImage turned = FromQImage(Shown(stored.MakeImageBitmap(), 6));
    CxImage afterXmp, firstCounts;
    ASSERT_TRUE(LoadBytes(WithSegments(plain, xmp + Segment(0xE1, good)), afterXmp));
    EXPECT_TRUE(SameImage(afterXmp, turned));
    ASSERT_TRUE(LoadBytes(WithSegments(plain, Segment(0xE1, good) + Segment(0xE1, ExifBody(3, false))), firstCounts));
    EXPECT_TRUE(SameImage(firstCounts, turned));
}

TEST_F(JpegOrientation, TheExifReaderStaysInsideTheBytesItIsGiven)
{
    // Every cut of a valid block, read from a copy of exactly that length
    // (a read past it shows under the sanitizers); a directory whose entries
    // do not all lie in the block is broken.
    const QByteArray good = ExifBody(8, true);
    for (int length = 0; length <= good.size(); ++length) {
        const std::vector<std::uint8_t> copy(good.begin(), good.begin() + length);
        const int orientation = ImageCodecs::ExifOrientation(copy.data(), copy.size());
        EXPECT_EQ(orientation, length >= 40 ? 8 : 1) << length << " bytes";
    }
}
