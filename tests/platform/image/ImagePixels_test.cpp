// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Pixel operations of the image class: addressing from the bottom row, the
// blend, threshold and negation formulas, lines, fills, BMP output, QImage
// conversions and the compositor's helpers.
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/image/Image.h"
#include "tests/platform/image/ImageTestUtil.h"

// Checks the image class and its helper functions against small images whose results can be worked
// out by hand. The tests share no state: each builds its input, usually with SolidImage or
// NoiseImage, runs one or two operations, then reads back pixels, raw row bytes or a whole-image
// comparison. Two vertical directions meet here, since image coordinates count rows up from the
// bottom while QImage and the pixel matrix count down from the top, so many expected values depend
// on the flip height - 1 - y. Tables of cases pin the integer rounding, and changing a formula
// means recomputing their numbers.
TEST(ImageBasics, EmptyCreateAndRefusedSizes)
{
    CxImage empty(0);
    EXPECT_FALSE(empty.IsImageValid());
    EXPECT_EQ(empty.GetImageWidth(), 0);

    CxImage image;
    ASSERT_TRUE(image.Create(5, 3, 24));
    EXPECT_TRUE(image.IsImageValid());
    EXPECT_EQ(image.GetImageWidth(), 5);
    EXPECT_EQ(image.GetImageHeight(), 3);
    EXPECT_EQ(image.GetRowStride(), 16); // 15 bytes padded to 4

    struct Case
    {
        int w, h, bpp;
    };
    // One case per reason to refuse: zero width, zero height, a negative width, a size whose
    // pixels would need 100000 x 100000 x 3 = 30,000,000,000 bytes, and a depth of 32 bits. The
    // image must also stay invalid after the refusal, not half set up.
    constexpr Case refused[] = {{0, 5, 24}, {5, 0, 24}, {-1, 5, 24}, {100000, 100000, 24}, {4, 4, 32}};
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bpp);
        CxImage img;
        EXPECT_FALSE(img.Create(c.w, c.h, c.bpp));
        EXPECT_FALSE(img.IsImageValid());
    }
}

TEST(ImageBasics, RowsCountFromTheBottomAndOutsideIsIgnored)
{
    CxImage image = SolidImage(3, 2, 0, 0, 0);
    image.SetImagePixel(0, 0, MakeRgbQuad(255, 0, 0));
    image.SetImagePixelColorRef(2, 1, MakeColorRef(0, 0, 255));
    // Storage: row 0 is the bottom row, bytes B, G, R.
    EXPECT_EQ(image.GetRowBits(0)[2], 255);
    // Byte 6 is the blue of column 2, as 2 x 3 bytes come before it. Together with the red at byte
    // 2 above, it fixes both the channel order and which of the two setters' arguments is the row.
    EXPECT_EQ(image.GetRowBits(1)[6], 255);
    // On screen (QImage is top-down): (0, 0) from the bottom is the lower-left.
    const QImage shown = image.MakeImageBitmap();
    // The image is 2 rows high, so bottom row 0 is QImage row 2 - 1 - 0 = 1, and row 1 becomes
    // QImage row 0.
    EXPECT_EQ(shown.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 255));

    const CxImage before = image;
    // The four positions lie one step outside each edge of the 3 x 2 image. Writes there must do
    // nothing and reads must give a zero pixel. The comparison with the earlier copy also catches
    // a write that wraps into a neighbouring row.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        image.SetImagePixel(x, y, MakeRgbQuad(9, 9, 9));
        image.BlendImagePixel(x, y, MakeRgbQuad(9, 9, 9), 1.0f);
        EXPECT_EQ(image.GetImagePixel(x, y), RgbQuad{});
    }
    EXPECT_TRUE(SameImage(image, before));
}

TEST(ImageBasics, BlendFormula)
{
    struct Case
    {
        int old, color;
        float weight;
        int expected;
    };
    // (colour x a + old x (256 - a)) >> 8, a = trunc(weight x 256)
    constexpr Case cases[] = {
        {100, 200, 0.5f, 150}, {100, 200, 0.3f, 129}, // a = 76
        {100, 200, 1.0f, 200}, {100, 200, 0.0f, 100},
        {0, 255, 0.25f, 63},   {255, 0, 0.999f, 0},    // a = 255: (255 x 1) >> 8 = 0
        {100, 200, 2.0f, 200}, {100, 200, -1.0f, 100}, // clamped weights
    };
    // Weight 0.3 gives a = trunc(76.8) = 76, and (200 x 76 + 100 x 180) >> 8 = 33200 >> 8 = 129.
    // Rounding at either step would change some of these results. Weight 1 gives a = 256, not 255,
    // which is why the new colour then replaces the old one exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old << " " << c.color << " " << c.weight);
        CxImage image = SolidImage(1, 1, c.old, c.old, c.old);
        image.BlendImagePixel(0, 0, MakeRgbQuad(c.color, c.color, c.color), c.weight);
        EXPECT_EQ(image.GetImagePixel(0, 0).rgbRed, c.expected);
        EXPECT_EQ(image.GetImagePixel(0, 0).rgbBlue, c.expected);
    }
}

TEST(ImageBasics, ThresholdAndNegate)
{
    struct Case
    {
        int r, g, b, level, expected;
    };
    // grey = (306 R + 601 G + 117 B) >> 10, above the level becomes white
    constexpr Case cases[] = {
        {128, 128, 128, 128, 0}, // grey 127 (1024 x 128 >> 10 = 128? no: 306+601+117 = 1024 -> 128)
        {129, 129, 129, 128, 255}, {255, 0, 0, 128, 0}, // 306 x 255 >> 10 = 76
        {0, 255, 0, 128, 255},                          // 149
        {0, 0, 255, 128, 0},                            // 29
        {10, 10, 10, 0, 255},
    };
    // The comparison is strict: the three weights add up to 1024, so a neutral 128 keeps its
    // value, is not above level 128 and turns black, while 129 turns white. The pure colours show
    // the unequal weights, with green alone passing the level.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        CxImage image = SolidImage(2, 2, c.r, c.g, c.b);
        image.ThresholdImage(c.level);
        EXPECT_TRUE(AllPixelsNear(image, c.expected, c.expected, c.expected));
    }
    CxImage image = SolidImage(2, 1, 10, 20, 30);
    image.SetImagePixel(1, 0, MakeRgbQuad(255, 0, 128));
    image.NegateImage();
    // Each colour channel becomes 255 - value, so 10, 20, 30 gives 245, 235, 225. The second pixel
    // covers both ends of the range, 255 to 0, and the middle, 128 to 127.
    EXPECT_EQ(image.GetImagePixel(0, 0), MakeRgbQuad(245, 235, 225));
    EXPECT_EQ(image.GetImagePixel(1, 0), MakeRgbQuad(0, 255, 127));
}

TEST(ImageBasics, LinesIncludeBothEndsInTheKitArgumentOrder)
{
    const RgbQuad white = MakeRgbQuad(255, 255, 255);
    CxImage image = SolidImage(6, 5, 0, 0, 0);
    // The line runs from (1, 2) to (4, 2). Taken as x1, y1, x2, y2 the same numbers would run from
    // (1, 4) to (2, 2), and the check of row 2 would fail.
    image.DrawImageLine(1, 4, 2, 2, white); // x1, x2, y1, y2
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(image.GetImagePixel(x, 2) == white, x >= 1 && x <= 4) << "x=" << x;
    EXPECT_EQ(image.GetImagePixel(1, 1), RgbQuad{});

    CxImage diag = SolidImage(5, 5, 0, 0, 0);
    // Here x falls while y rises, so the line must be able to step backwards in one axis. These
    // four numbers mean the same line in either argument order, so only the horizontal line above
    // guards the order.
    diag.DrawImageLine(4, 0, 0, 4, white); // from (4, 0) to (0, 4)
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(diag.GetImagePixel(4 - i, i), white) << i;

    CxImage clipped = SolidImage(3, 3, 0, 0, 0);
    // Both ends are outside the 3-pixel width, yet the part between them must still be drawn.
    // Rejecting a line because its ends are outside would leave the row black.
    clipped.DrawImageLine(-5, 10, 1, 1, white); // runs off both sides
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(clipped.GetImagePixel(x, 1), white);
}

TEST(ImageBasics, FloodFillAndAlphaPlane)
{
    CxImage image = NoiseImage(7, 5);
    // The fourth argument is the tolerance. Channel values differ by at most 255, so that
    // tolerance accepts every pixel of the noise and the fill covers the whole image. The last
    // argument, an alpha value, must not create an alpha plane where there is none, and alpha then
    // reads as opaque.
    image.FloodFillImage(0, 0, MakeRgbQuad(1, 2, 3), 255, 255, 255);
    EXPECT_TRUE(AllPixelsNear(image, 1, 2, 3));
    EXPECT_FALSE(image.HasAlphaPlane());
    EXPECT_EQ(image.GetImageAlpha(3, 3), 255);

    ASSERT_TRUE(image.CreateAlphaPlane());
    EXPECT_EQ(image.GetImagePixel(3, 3).rgbReserved, 255);
    image.SetImageAlpha(3, 3, 7);
    EXPECT_EQ(image.GetImagePixel(3, 3).rgbReserved, 7);
    // With a plane present, the last argument is stored as the alpha of the filled pixels: the 7
    // written at (3, 3) is replaced by 200.
    image.FloodFillImage(0, 0, MakeRgbQuad(245, 245, 245), 255, 255, 200);
    EXPECT_EQ(image.GetImageAlpha(3, 3), 200);

    // A lower tolerance fills only the connected area of the seed's colour.
    CxImage two = SolidImage(4, 1, 0, 0, 0);
    two.SetImagePixel(2, 0, MakeRgbQuad(255, 255, 255));
    // Pixel 3 has the same black as the seed but lies behind the white pixel 2, which differs by
    // 255 and stops the fill at tolerance 10. A fill that only compared colours would reach it.
    two.FloodFillImage(0, 0, MakeRgbQuad(9, 9, 9), 10);
    EXPECT_EQ(two.GetImagePixel(1, 0), MakeRgbQuad(9, 9, 9));
    EXPECT_EQ(two.GetImagePixel(2, 0), MakeRgbQuad(255, 255, 255));
    EXPECT_EQ(two.GetImagePixel(3, 0), MakeRgbQuad(0, 0, 0));
}

TEST(ImageBasics, CopiesAreIndependent)
{
    CxImage a = NoiseImage(4, 4);
    a.CreateAlphaPlane();
    CxImage b(a);
    EXPECT_TRUE(SameImage(a, b));
    // The final true makes the call write the alpha 5 along with the colour. The checks on a then
    // cover both kinds of storage, colour and alpha, since a copy that shared either one would
    // change with b.
    b.SetImagePixel(0, 0, MakeRgbQuad(1, 1, 1, 5), true);
    EXPECT_NE(a.GetImagePixel(0, 0), b.GetImagePixel(0, 0));
    EXPECT_EQ(a.GetImageAlpha(0, 0), 255);
}

TEST(ImageBmp, BytesOfA24BitFile)
{
    CxImage image = SolidImage(2, 2, 0, 0, 0);
    image.SetImagePixel(0, 0, MakeRgbQuad(1, 2, 3)); // lower-left
    image.SetImagePixel(1, 1, MakeRgbQuad(4, 5, 6)); // upper-right
    const QByteArray bmp = image.EncodeBmp();
    // A row holds 2 x 3 = 6 bytes, padded to 8, so the pixels take 16 bytes and the file 14 + 40 +
    // 16 = 70. The pixels start at 54, after both headers. The positive height of 2 marks rows
    // stored from the bottom up, which matches the order in memory.
    const unsigned char expected[] = {
        'B', 'M', 70, 0, 0,  0, 0, 0, 0, 0, 54, 0, 0, 0,        // file header
        40,  0,   0,  0, 2,  0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, // info header
        0,   0,   0,  0, 16, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, //
        0,   0,   0,  0, 0,  0, 0, 0,                           //
        3,   2,   1,  0, 0,  0, 0, 0,                           // bottom row + padding
        0,   0,   0,  6, 5,  4, 0, 0,                           // top row + padding
    };
    // The size has to be asserted before the loop, which indexes the encoded bytes up to the
    // expected length.
    ASSERT_EQ(bmp.size(), qsizetype(sizeof expected));
    for (std::size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(static_cast<unsigned char>(bmp[qsizetype(i)]), expected[i]) << "byte " << i;

    QTemporaryDir dir;
    const QString path = dir.filePath("Desktop Wallpaper.bmp");
    ASSERT_TRUE(image.SaveImageFile(path, ImageTypeBmp));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bmp);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Desktop Wallpaper.bmp"}); // no temp left

    CxImage back;
    ASSERT_TRUE(back.LoadImageFile(path, ImageTypeBmp));
    EXPECT_TRUE(SameImage(image, back));
}

TEST(ImageBmp, RowPaddingIsAlwaysZero)
{
    // Pixel blocks are not cleared when made; the padding after each row must
    // still be written as zeros, whichever operation made the image.
    std::vector<std::pair<const char*, CxImage>> images;
    images.emplace_back("filled", SolidImage(5, 3, 255, 255, 255));
    CxImage resampled = SolidImage(40, 30, 255, 255, 255);
    resampled.ResampleImage(5, 3, 0);
    images.emplace_back("resampled", resampled);
    CxImage nearest = SolidImage(40, 30, 255, 255, 255);
    nearest.ResampleImage(7, 2, 1);
    images.emplace_back("nearest", nearest);
    CxImage turned = SolidImage(3, 5, 255, 255, 255);
    turned.RotateImage(90.0f);
    images.emplace_back("quarter turn", turned);
    CxImage free = SolidImage(9, 9, 255, 255, 255);
    free.RotateImage(13.0f);
    images.emplace_back("free turn", free);
    CxImage loaded;
    const QByteArray bmp = SolidImage(6, 2, 255, 255, 255).EncodeBmp();
    loaded.LoadImageData(reinterpret_cast<const std::uint8_t*>(bmp.constData()), std::size_t(bmp.size()));
    images.emplace_back("loaded", loaded);
    QImage q(5, 2, QImage::Format_RGB32);
    q.fill(Qt::white);
    CxImage fromQt;
    fromQt.CreateImageFromBitmap(q);
    images.emplace_back("from QImage", fromQt);
    for (const auto& [name, image] : images) {
        SCOPED_TRACE(name);
        // The loaded and converted images start empty and their calls' results are not tested
        // above, so one that stayed empty stops the test here instead of passing with no rows to
        // loop over.
        ASSERT_TRUE(image.IsImageValid());
        const int used = image.GetImageWidth() * 3;
        for (int y = 0; y < image.GetImageHeight(); ++y)
            for (int i = used; i < image.GetRowStride(); ++i)
                EXPECT_EQ(image.GetRowBits(y)[i], 0) << "row " << y << " byte " << i;
    }
}

TEST(ImageBmp, FailedSavesAreReportedAndKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wall.bmp");
    CxImage old = SolidImage(3, 3, 10, 20, 30);
    ASSERT_TRUE(old.SaveImageFile(path));
    const CxImage other = SolidImage(5, 5, 1, 1, 1);
    EXPECT_FALSE(other.SaveImageFile(dir.filePath("missing/folder/wall.bmp")));
    EXPECT_FALSE(other.SaveImageFile(path, ImageTypeJpeg)); // only BMP is written
    EXPECT_FALSE(CxImage().SaveImageFile(path));            // nothing to write
    // A folder where the file should go: the rename fails.
    QDir(dir.path()).mkdir("taken.bmp");
    EXPECT_FALSE(other.SaveImageFile(dir.filePath("taken.bmp")));
    CxImage back;
    // Two of the refused saves aimed at this same path. The other image is 5 x 5 and the old one 3
    // x 3, so even a partly replaced file would show up in the comparison.
    ASSERT_TRUE(back.LoadImageFile(path));
    EXPECT_TRUE(SameImage(back, old));
}

TEST(ImageQt, ConversionsBothWays)
{
    QImage q(3, 2, QImage::Format_ARGB32);
    q.fill(qRgba(10, 20, 30, 255));
    q.setPixel(0, 0, qRgba(255, 0, 0, 128)); // top-left on screen
    CxImage image;
    ASSERT_TRUE(image.CreateImageFromBitmap(q));
    EXPECT_TRUE(image.HasAlphaPlane());
    // The top-left pixel of a 2-row QImage becomes row 1 here. Its red stays 255 beside alpha 128,
    // so the colour is stored without being multiplied by the alpha.
    EXPECT_EQ(image.GetImagePixel(0, 1), MakeRgbQuad(255, 0, 0, 128));
    EXPECT_EQ(image.GetImagePixel(2, 0), MakeRgbQuad(10, 20, 30, 255));
    const QImage back = image.MakeImageBitmap();
    // qRgb stands for an opaque colour, so the alpha of 128 must neither appear in the bitmap nor
    // darken the red.
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(1, 1), qRgb(10, 20, 30));

    // Painting a window of the image: (x, y) is where its top-left lands.
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        // The inner block ends the painter before the target's pixels are read.
        QPainter painter(&target);
        // With x = -1 the image's column 0, which holds the red pixel, falls off the left edge,
        // and columns 1 and 2 land on target columns 0 and 1.
        image.DrawImageToDC(painter, -1, 0);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(10, 20, 30)); // image column 1, top row
    EXPECT_EQ(target.pixel(1, 1), qRgb(10, 20, 30));
}

TEST(ImageHelpers, TypeFromExtension)
{
    // Case does not matter and only the last suffix counts, so sea.jpg.txt is unknown. A dot in a
    // folder name, as in /p.d/notes, must not be taken for the start of an extension.
    const std::pair<const char*, ImageType> cases[] = {
        {"/p/sea.bmp", ImageTypeBmp},         {"/p/sea.GIF", ImageTypeGif},   {"/p/sea.jpg", ImageTypeJpeg},
        {"/p/sea.JPG", ImageTypeJpeg},        {"/p/sea.jpeg", ImageTypeJpeg}, {"/p/sea.png", ImageTypePng},
        {"/p/sea.tif", ImageTypeUnknown},     {"/p/notes", ImageTypeUnknown}, {"/p.d/notes", ImageTypeUnknown},
        {"/p/sea.jpg.txt", ImageTypeUnknown}, {"", ImageTypeUnknown},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(GetImageTypeFromExtension(QString::fromUtf8(path)), type) << path;
}

TEST(ImageHelpers, FitRectKeepAspect)
{
    struct Case
    {
        EdgeRect bounds, source, expected;
    };
    // The result keeps the top-left corner of the bounds and is not centred. In the third case the
    // width is 100, the height 100 x 2 / 3 = 66.67 rounds to 67, and the bottom edge is 20 + 67 =
    // 87. A source without width has to give an empty rectangle, as its ratio cannot be used for
    // scaling.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 4000, 3000}, {0, 0, 1440, 1080}}, // taller: fit the height
        {{0, 0, 1920, 1080}, {0, 0, 4000, 1000}, {0, 0, 1920, 480}},  // wider: fit the width
        {{10, 20, 110, 120}, {0, 0, 3, 2}, {10, 20, 110, 87}},        // 66.67 rounds to 67
        {{0, 0, 5, 5}, {0, 0, 2, 1}, {0, 0, 5, 3}},                   // 2.5 rounds away from zero
        {{0, 0, 100, 100}, {0, 0, 0, 10}, {0, 0, 0, 0}},              // no aspect: nothing
    };
    for (const Case& c : cases) {
        EdgeRect out;
        FitRectKeepAspect(out, c.bounds, c.source);
        EXPECT_EQ(out, c.expected) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
}

TEST(ImageHelpers, AverageColor)
{
    CxImage image = SolidImage(2, 2, 10, 20, 30);
    image.SetImagePixel(0, 0, MakeRgbQuad(13, 21, 255));
    // red (13 + 30) / 4 = 10, green 81 / 4 = 20, blue (255 + 90) / 4 = 86
    EXPECT_EQ(ComputeAverageColor(image), MakeColorRef(10, 20, 86));
    EXPECT_EQ(ComputeAverageColor(CxImage()), 0u);
}

TEST(ImageHelpers, PixelMatrixCountsRowsFromTheTop)
{
    CxImage image = NoiseImage(70, 130, 3);
    image.SetImagePixel(0, 129, MakeRgbQuad(1, 2, 3)); // top-left on screen
    PixelMatrix m = AllocPixelMatrix(70, 130);
    ASSERT_FALSE(m.IsNull());
    // The matrix is indexed column first, m[x][y], with y counted from the top, so m[x][y] matches
    // image pixel (x, 129 - y).
    ReadPixelMatrix(image, m, 70, 130);
    EXPECT_EQ(m[0][0], MakeRgbQuad(1, 2, 3, 0));
    for (int x : {0, 33, 69})
        for (int y : {0, 64, 129})
            EXPECT_EQ(m[x][y], image.GetImagePixel(x, 129 - y)) << x << "," << y;
    m[5][7] = MakeRgbQuad(9, 8, 7, 99);
    CxImage back = image;
    WritePixelMatrix(back, m, 70, 130);
    EXPECT_EQ(back.GetImagePixel(5, 122), MakeRgbQuad(9, 8, 7));
    // Matrix row 7 is image row 129 - 7 = 122. Putting that one pixel back must make the images
    // equal again, which proves that the round trip through the matrix altered nothing else.
    back.SetImagePixel(5, 122, image.GetImagePixel(5, 122));
    EXPECT_TRUE(SameImage(back, image));
    EXPECT_TRUE(AllocPixelMatrix(0, 10).IsNull());
    EXPECT_TRUE(AllocPixelMatrix(100000, 100000).IsNull());
}

TEST(ImageHelpers, PasteCopyFrameAndBlendClipAtTheEdges)
{
    CxImage src = SolidImage(3, 2, 200, 100, 50);
    src.CreateAlphaPlane();
    src.SetImageAlpha(0, 0, 0);

    CxImage target = SolidImage(4, 4, 0, 0, 0);
    target.CreateAlphaPlane();
    PasteImageWithAlpha(target, src, 2, 3); // only the lower-left 2 x 1 lands
    // Pasting copies colour and alpha as they are and does not blend: the source pixel with alpha
    // 0 still replaces the black and brings its 0 along. The two checks after the next one look
    // just left of and just below the pasted area.
    EXPECT_EQ(target.GetImagePixel(2, 3), MakeRgbQuad(200, 100, 50, 0));
    EXPECT_EQ(target.GetImagePixel(3, 3), MakeRgbQuad(200, 100, 50, 255));
    EXPECT_EQ(target.GetImagePixel(1, 3), MakeRgbQuad(0, 0, 0, 255));
    EXPECT_EQ(target.GetImagePixel(2, 2), MakeRgbQuad(0, 0, 0, 255));

    CxImage canvas = SolidImage(4, 4, 0, 0, 0);
    // Each pixel stores its own x in red and y in green, so a copied pixel tells which source
    // position it came from.
    const CxImage numbered = [] {
        CxImage n = SolidImage(4, 4, 0, 0, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                n.SetImagePixel(x, y, MakeRgbQuad(x, y, 0));
        return n;
    }();
    // Block of 2 x 2 whose lower-left source pixel is (1, 2), to (0, 1).
    CopyImageRect(EdgeRect{1, 0, 3, 2}, canvas, numbered, 0, 1);
    EXPECT_EQ(canvas.GetImagePixel(0, 1), MakeRgbQuad(1, 2, 0));
    EXPECT_EQ(canvas.GetImagePixel(1, 2), MakeRgbQuad(2, 3, 0));
    EXPECT_EQ(canvas.GetImagePixel(0, 0), MakeRgbQuad(0, 0, 0));
    // In both calls the rectangle's last field is the first source row, counted from the bottom,
    // whichever of top and bottom is larger. Here that is row 0 with left 2, so source (2, 0) goes
    // to (3, 3). Source columns 4 and 5 do not exist, and the canvas has room for one pixel only.
    CopyImageRect(EdgeRect{2, 2, 6, 0}, canvas, numbered, 3, 3); // clipped on both images
    EXPECT_EQ(canvas.GetImagePixel(3, 3), MakeRgbQuad(2, 0, 0));

    CxImage framed = SolidImage(6, 6, 0, 0, 0);
    DrawGreyFrame(framed, 1, 4, 1, 3);
    const RgbQuad grey = MakeRgbQuad(128, 128, 128);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // The arguments are x from 1 to 4 and y from 1 to 3, with the upper ends excluded. The
            // sides stand on the first and last column inside, 1 and 3, but the caps lie just
            // outside the row range, on rows 0 and 3.
            const bool side = (x == 1 || x == 3) && y >= 1 && y <= 2;
            const bool cap = (y == 0 || y == 3) && x >= 1 && x <= 3;
            EXPECT_EQ(framed.GetImagePixel(x, y) == grey, side || cap) << x << "," << y;
        }

    CxImage photo = SolidImage(2, 2, 200, 200, 200);
    photo.CreateAlphaPlane();
    photo.SetImageAlpha(0, 0, 0);
    photo.SetImageAlpha(1, 0, 128); // weight 128 / 255 -> a = 128
    CxImage bg = SolidImage(3, 3, 100, 100, 100);
    // Shifted down by one, the photo's row 0 with the reduced alphas falls outside, and its opaque
    // row 1 lands on row 0 from column 1 on. Alpha 255 gives weight 1, so the background is
    // replaced exactly.
    BlendImageAt(photo, bg, 1, -1); // the photo's top row lands on row 0
    EXPECT_EQ(bg.GetImagePixel(1, 0), MakeRgbQuad(200, 200, 200));
    EXPECT_EQ(bg.GetImagePixel(0, 0), MakeRgbQuad(100, 100, 100));
    BlendImageAt(photo, bg, 0, 1);
    EXPECT_EQ(bg.GetImagePixel(0, 1), MakeRgbQuad(100, 100, 100)); // alpha 0
    EXPECT_EQ(bg.GetImagePixel(1, 1), MakeRgbQuad(150, 150, 150)); // (200 x 128 + 100 x 128) >> 8
}

TEST(ImageHelpers, FramedPhotoWithoutTurn)
{
    CxImage source = SolidImage(40, 20, 10, 20, 30);
    CxImage photo;
    int draws = 0;
    // The source is scaled to 20 x 10 in place, which the width check on it below confirms. A
    // border of 16 pixels on each side then makes 20 + 32 = 52 by 10 + 32 = 42. The callback
    // supplies the number that sets the angle and must be called once: 450 mod 60 = 30, less 30 is
    // 0 degrees.
    ASSERT_TRUE(MakeFramedPhoto(photo, source, 20, 10, [&] {
        ++draws;
        return 30 + 60 * 7; // (r mod 60) - 30 = 0 degrees
    }));
    EXPECT_EQ(draws, 1);
    ASSERT_EQ(photo.GetImageWidth(), 52);
    ASSERT_EQ(photo.GetImageHeight(), 42);
    EXPECT_EQ(source.GetImageWidth(), 20);
    const RgbQuad line = MakeRgbQuad(200, 200, 200, 255), card = MakeRgbQuad(245, 245, 245, 255);
    for (auto [x, y] : {std::pair{0, 0}, {51, 0}, {0, 41}, {51, 41}, {25, 0}, {25, 41}, {0, 20}, {51, 20}})
        EXPECT_EQ(photo.GetImagePixel(x, y), line) << x << "," << y;
    EXPECT_EQ(photo.GetImagePixel(1, 1), card);
    EXPECT_EQ(photo.GetImagePixel(15, 20), card);
    // The border is 1 pixel of line and 15 of card, so the picture covers columns 16 to 35 and
    // rows 16 to 25. The checks at 15 and 36 catch a shift by one on either side.
    EXPECT_EQ(photo.GetImagePixel(16, 16), MakeRgbQuad(10, 20, 30, 255));
    EXPECT_EQ(photo.GetImagePixel(35, 25), MakeRgbQuad(10, 20, 30, 255));
    EXPECT_EQ(photo.GetImagePixel(36, 25), card);

    // A turned photo grows and has transparent corners.
    CxImage turned;
    // A fresh source is needed because the first call has already shrunk the other one.
    CxImage source2 = SolidImage(40, 20, 10, 20, 30);
    ASSERT_TRUE(MakeFramedPhoto(turned, source2, 20, 10, [] { return 0; })); // -30 degrees
    // At 30 degrees the width becomes about 52 x 0.866 + 42 x 0.5 = 66, and the corners of the
    // larger box are not covered by the card.
    EXPECT_GT(turned.GetImageWidth(), 52);
    EXPECT_EQ(turned.GetImageAlpha(0, 0), 0);
}
