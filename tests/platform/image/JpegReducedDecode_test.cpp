// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A JPEG shown smaller than it is decodes at the smallest of 1/2, 1/4 and
// 1/8 of its size that is still at least the size asked for, reports its own
// size, and looks like the whole picture shrunk; other formats load whole.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "platform/image/Image.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/support/TestPictures.h"

namespace {

QString Save(const QTemporaryDir& dir, const QString& name, const QImage& picture, const char* format)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path, format, 95));
    return path;
}

} // namespace

TEST(JpegReducedDecode, SmallestScaleThatStillGivesTheSizeAskedFor)
{
    QTemporaryDir dir;
    // 803 x 601: the reduced sizes round up (402 x 301, 201 x 151, 101 x 76).
    const QString path = Save(dir, "photo.jpg", ColourQuadrants(803, 601), "JPG");
    struct Case
    {
        QSize asked;
        QSize decoded;
    };
    const Case cases[] = {
        {QSize(), QSize(803, 601)},          // nothing asked: whole
        {QSize(100, 50), QSize(101, 76)},    // 1/8
        {QSize(101, 76), QSize(101, 76)},    // exactly 1/8
        {QSize(102, 76), QSize(201, 151)},   // one column more: 1/4
        {QSize(201, 152), QSize(402, 301)},  // one row more: 1/2
        {QSize(403, 10), QSize(803, 601)},   // wider than half: whole
        {QSize(2000, 2000), QSize(803, 601)} // larger than the picture: whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "asked " << c.asked.width() << " x " << c.asked.height());
        QSize seen, fullSize;
        CxImage image;
        ASSERT_TRUE(image.LoadImageFile(
            path, ImageTypeJpeg,
            [&](QSize full) {
                seen = full;
                return c.asked;
            },
            fullSize));
        EXPECT_EQ(seen, QSize(803, 601));
        EXPECT_EQ(fullSize, QSize(803, 601));
        EXPECT_EQ(QSize(image.GetImageWidth(), image.GetImageHeight()), c.decoded);
    }
}

TEST(JpegReducedDecode, ReducedPictureMatchesTheWholeOneShrunk)
{
    QTemporaryDir dir;
    const QString path = Save(dir, "photo.jpg", ColourQuadrants(800, 600), "JPG");
    CxImage whole;
    ASSERT_TRUE(whole.LoadImageFile(path, ImageTypeJpeg));
    ASSERT_TRUE(whole.ResampleImage(100, 75, 0));
    CxImage reduced;
    QSize fullSize;
    ASSERT_TRUE(reduced.LoadImageFile(
        path, ImageTypeJpeg, [](QSize) { return QSize(100, 75); }, fullSize));
    ASSERT_EQ(reduced.GetImageWidth(), 100);
    ASSERT_EQ(reduced.GetImageHeight(), 75);
    // Rows stay bottom-up: the bottom-left quadrant is green, the top-right blue.
    EXPECT_NEAR(reduced.GetImagePixel(10, 10).rgbGreen, 200, 8);
    EXPECT_NEAR(reduced.GetImagePixel(90, 65).rgbBlue, 200, 8);
    int largest = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 100; ++x) {
            // Away from the quadrants' edges both are flat colour.
            if (std::abs(x - 50) < 3 || std::abs(y - 37) < 3)
                continue;
            const RgbQuad a = whole.GetImagePixel(x, y), b = reduced.GetImagePixel(x, y);
            largest = std::max({largest, std::abs(a.rgbRed - b.rgbRed), std::abs(a.rgbGreen - b.rgbGreen),
                                std::abs(a.rgbBlue - b.rgbBlue)});
        }
    EXPECT_LE(largest, 6);
}

TEST(JpegReducedDecode, OtherFormatsLoadWholeWithTheirSize)
{
    QTemporaryDir dir;
    const QImage picture = ColourQuadrants(160, 120);
    for (const char* format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        const QString path =
            Save(dir, QStringLiteral("picture.") + QString::fromLatin1(format).toLower(), picture, format);
        CxImage plain, asked;
        ASSERT_TRUE(plain.LoadImageFile(path, ImageTypeUnknown));
        QSize fullSize;
        ASSERT_TRUE(asked.LoadImageFile(
            path, ImageTypeUnknown, [](QSize) { return QSize(20, 15); }, fullSize));
        EXPECT_EQ(fullSize, QSize(160, 120));
        EXPECT_TRUE(SameImage(asked, plain));
    }
}

TEST(JpegReducedDecode, UnreadableFileStaysAFailure)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("broken.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, '\x11'));
    file.close();
    CxImage image;
    QSize fullSize;
    EXPECT_FALSE(image.LoadImageFile(
        file.fileName(), ImageTypeJpeg, [](QSize) { return QSize(10, 10); }, fullSize));
    EXPECT_FALSE(image.IsImageValid());
}
