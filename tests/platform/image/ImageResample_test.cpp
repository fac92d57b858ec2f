// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Resampling and rotation: exact where the behaviour is fixed (quarter turns,
// area means, nearest pixel, identity), invariants elsewhere, and results
// that do not depend on the number of threads.
#include "platform/image/Image.h"
#include "tests/platform/image/ImageTestUtil.h"

namespace {

struct ThreadCount
{
    explicit ThreadCount(int n) { SetImageThreadCount(n); }
    ~ThreadCount() { SetImageThreadCount(0); }
};

} // namespace

TEST(ImageResample, ConstantImagesStayConstant)
{
    struct Case
    {
        int w, h, nw, nh, mode;
    };
    constexpr Case cases[] = {
        {97, 61, 13, 7, 0},    // area average (both shrink)
        {97, 61, 300, 200, 0}, // bilinear (both grow)
        {97, 61, 50, 200, 0},  // bilinear (mixed)
        {97, 61, 97, 20, 0},   // bilinear (one side kept)
        {97, 61, 13, 300, 1},  // nearest
        {1, 10000, 3, 17, 0},  // a one-pixel-wide strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.nw << "x" << c.nh << " mode " << c.mode);
        CxImage image = SolidImage(c.w, c.h, 7, 130, 255);
        ASSERT_TRUE(image.ResampleImage(c.nw, c.nh, c.mode));
        EXPECT_EQ(image.GetImageWidth(), c.nw);
        EXPECT_EQ(image.GetImageHeight(), c.nh);
        EXPECT_TRUE(AllPixelsNear(image, 7, 130, 255));
    }
}

TEST(ImageResample, SameSizeIsIdentityAndBadSizesAreRefused)
{
    const CxImage original = NoiseImage(31, 17);
    for (int mode : {0, 1}) {
        CxImage image = original;
        ASSERT_TRUE(image.ResampleImage(31, 17, mode));
        EXPECT_TRUE(SameImage(image, original));
        EXPECT_FALSE(image.ResampleImage(0, 5, mode));
        EXPECT_FALSE(image.ResampleImage(100000, 100000, mode));
        EXPECT_TRUE(SameImage(image, original));
    }
    // One side kept, the other resampled: columns are carried over exactly.
    CxImage columns = NoiseImage(9, 1);
    CxImage tall = columns;
    ASSERT_TRUE(tall.ResampleImage(9, 5, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(tall.GetImagePixel(x, y), columns.GetImagePixel(x, 0)) << x << "," << y;
}

TEST(ImageResample, AreaAverageAndNearestValues)
{
    // 4 x 2 -> 2 x 1: each target pixel is the mean of a 2 x 2 block, rounded.
    CxImage image;
    image.Create(4, 2);
    const int values[2][4] = {{0, 10, 100, 101}, {20, 31, 200, 200}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.SetImagePixel(x, y, MakeRgbQuad(values[y][x], 0, 0));
    CxImage area = image;
    ASSERT_TRUE(area.ResampleImage(2, 1, 0));
    EXPECT_EQ(area.GetImagePixel(0, 0).rgbRed, 15);  // 61 / 4 = 15.25
    EXPECT_EQ(area.GetImagePixel(1, 0).rgbRed, 150); // 601 / 4 = 150.25

    // 3 -> 2 columns: coverage 1 and 1/2 of the middle pixel each.
    CxImage three;
    three.Create(3, 2);
    for (int y = 0; y < 2; ++y) {
        three.SetImagePixel(0, y, MakeRgbQuad(0, 0, 0));
        three.SetImagePixel(1, y, MakeRgbQuad(90, 0, 0));
        three.SetImagePixel(2, y, MakeRgbQuad(240, 0, 0));
    }
    ASSERT_TRUE(three.ResampleImage(2, 1, 0));
    EXPECT_EQ(three.GetImagePixel(0, 0).rgbRed, 30);  // (0 + 45) / 1.5
    EXPECT_EQ(three.GetImagePixel(1, 0).rgbRed, 190); // (45 + 240) / 1.5

    // Nearest: the pixel under each target centre, floor((i + 0.5) w / nw).
    CxImage nearest = image;
    ASSERT_TRUE(nearest.ResampleImage(2, 1, 1));
    EXPECT_EQ(nearest.GetImagePixel(0, 0).rgbRed, 31); // source (1, 1)
    EXPECT_EQ(nearest.GetImagePixel(1, 0).rgbRed, 200);

    // Bilinear doubling: the centre mapping gives 1/4 and 3/4 mixes inside.
    CxImage pair;
    pair.Create(2, 1);
    pair.SetImagePixel(0, 0, MakeRgbQuad(0, 0, 0));
    pair.SetImagePixel(1, 0, MakeRgbQuad(200, 0, 0));
    ASSERT_TRUE(pair.ResampleImage(4, 1, 0));
    const int expected[] = {0, 50, 150, 200};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pair.GetImagePixel(x, 0).rgbRed, expected[x]) << x;
}

TEST(ImageResample, AlphaPlaneFollows)
{
    CxImage image = SolidImage(8, 8, 1, 2, 3);
    image.CreateAlphaPlane();
    ASSERT_TRUE(image.ResampleImage(4, 4, 0));
    EXPECT_TRUE(image.HasAlphaPlane());
    EXPECT_EQ(image.GetImageAlpha(3, 3), 255);
}

TEST(ImageRotate, QuarterTurnsAreExactAndClockwise)
{
    // 3 x 2 on screen:   A B C      (A at the top-left)
    //                    D E F
    CxImage image;
    image.Create(3, 2);
    const RgbQuad A = MakeRgbQuad(1, 0, 0), B = MakeRgbQuad(2, 0, 0), C = MakeRgbQuad(3, 0, 0),
                  D = MakeRgbQuad(4, 0, 0), E = MakeRgbQuad(5, 0, 0), F = MakeRgbQuad(6, 0, 0);
    image.SetImagePixel(0, 1, A);
    image.SetImagePixel(1, 1, B);
    image.SetImagePixel(2, 1, C);
    image.SetImagePixel(0, 0, D);
    image.SetImagePixel(1, 0, E);
    image.SetImagePixel(2, 0, F);

    CxImage cw = image;
    ASSERT_TRUE(cw.RotateImage(90.0f));
    // Clockwise on screen:  D A
    //                       E B
    //                       F C
    ASSERT_EQ(cw.GetImageWidth(), 2);
    ASSERT_EQ(cw.GetImageHeight(), 3);
    EXPECT_EQ(cw.GetImagePixel(0, 2), D);
    EXPECT_EQ(cw.GetImagePixel(1, 2), A);
    EXPECT_EQ(cw.GetImagePixel(0, 0), F);
    EXPECT_EQ(cw.GetImagePixel(1, 0), C);
    EXPECT_FALSE(cw.HasAlphaPlane());

    CxImage ccw = image;
    ASSERT_TRUE(ccw.RotateImage(-90.0f));
    EXPECT_EQ(ccw.GetImagePixel(0, 2), C);
    EXPECT_EQ(ccw.GetImagePixel(0, 0), A);

    CxImage half = image;
    ASSERT_TRUE(half.RotateImage(180.0f));
    EXPECT_EQ(half.GetImagePixel(0, 1), F);
    EXPECT_EQ(half.GetImagePixel(2, 0), A);

    const CxImage noise = NoiseImage(37, 23);
    CxImage turned = noise;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(turned.RotateImage(90.0f));
    EXPECT_TRUE(SameImage(turned, noise));
    CxImage zero = noise;
    ASSERT_TRUE(zero.RotateImage(0.0f));
    EXPECT_TRUE(SameImage(zero, noise));
    EXPECT_FALSE(zero.HasAlphaPlane());
}

TEST(ImageRotate, FreeAnglesGrowTheBoxAndLeaveCornersTransparent)
{
    struct Case
    {
        int w, h;
        float angle;
        int nw, nh;
    };
    // w' = ceil(w |cos| + h |sin| - 0.001), h' likewise
    constexpr Case cases[] = {
        {100, 50, 30.0f, 112, 94}, // 86.60 + 25 = 111.6; 50 + 43.3 = 93.3
        {100, 50, -30.0f, 112, 94},
        {100, 100, 45.0f, 142, 142},
        {10, 10, 1.0f, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CxImage image = SolidImage(c.w, c.h, 50, 100, 150);
        ASSERT_TRUE(image.RotateImage(c.angle));
        EXPECT_EQ(image.GetImageWidth(), c.nw);
        EXPECT_EQ(image.GetImageHeight(), c.nh);
        ASSERT_TRUE(image.HasAlphaPlane());
        if (std::abs(c.angle) >= 10.0f) {
            EXPECT_EQ(image.GetImagePixel(0, 0), MakeRgbQuad(0, 0, 0, 0));
        }
        // The middle keeps the colour, fully opaque.
        EXPECT_EQ(image.GetImagePixel(c.nw / 2, c.nh / 2), MakeRgbQuad(50, 100, 150, 255));
    }
    // A positive angle turns clockwise: the top-left corner of a wide image
    // moves up and to the right, so the top row's left end is transparent
    // and its right part opaque.
    CxImage wide = SolidImage(100, 20, 255, 255, 255);
    ASSERT_TRUE(wide.RotateImage(20.0f));
    const int top = wide.GetImageHeight() - 1;
    EXPECT_EQ(wide.GetImageAlpha(2, top), 0);
    EXPECT_EQ(wide.GetImageAlpha(2, 0), 0);
    int opaqueTopLeft = 0;
    for (int x = 0; x < wide.GetImageWidth() / 2; ++x)
        opaqueTopLeft += wide.GetImageAlpha(x, top - 2) > 0;
    EXPECT_GT(opaqueTopLeft, 0); // the turned top-left corner is near the top
}

TEST(ImageThreads, ResultsDoNotDependOnTheThreadCount)
{
    const CxImage source = NoiseImage(613, 411, 7);
    const auto run = [&](int threads) {
        ThreadCount count(threads);
        std::vector<CxImage> out;
        for (auto [w, h, mode] : {std::tuple{200, 100, 0}, {1300, 900, 0}, {700, 200, 0}, {111, 999, 1}}) {
            CxImage img = source;
            img.ResampleImage(w, h, mode);
            out.push_back(img);
        }
        CxImage turned = source;
        turned.RotateImage(-17.0f);
        out.push_back(turned);
        CxImage quarter = source;
        quarter.RotateImage(270.0f);
        out.push_back(quarter);
        return out;
    };
    const std::vector<CxImage> one = run(1);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const std::vector<CxImage> many = run(threads);
        for (std::size_t i = 0; i < one.size(); ++i)
            EXPECT_TRUE(SameImage(one[i], many[i])) << "operation " << i;
    }
}
