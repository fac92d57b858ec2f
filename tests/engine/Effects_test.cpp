// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/common/RandomSource.h"
#include "engine/effects/WallpaperEffects.h"
#include "platform/image/Image.h"
#include "tests/support/CanvasPixels.h"

namespace {

// A canvas whose pixel at column x and row y counted from the top has the
// given colour.
CxImage MakeCanvas(int w, int h, const std::function<Rgb(int x, int y)>& colour)
{
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            image.SetImagePixel(x, h - 1 - y, MakeRgbQuad(c.r, c.g, c.b));
        }
    return image;
}

CxImage RandomCanvas(int w, int h, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    return MakeCanvas(w, h, [&](int, int) { return Rgb{byte(gen), byte(gen), byte(gen)}; });
}

// Compares two canvases and names the first differing pixel.
::testing::AssertionResult SameImage(const CxImage& actual, const CxImage& expected)
{
    if (actual.GetImageWidth() != expected.GetImageWidth() || actual.GetImageHeight() != expected.GetImageHeight())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < actual.GetImageHeight(); ++y)
        for (int x = 0; x < actual.GetImageWidth(); ++x)
            if (!(At(actual, x, y) == At(expected, x, y)))
                return ::testing::AssertionFailure()
                       << "first difference at column " << x << ", row " << y << " from the top: " << At(actual, x, y)
                       << " instead of " << At(expected, x, y);
    return ::testing::AssertionSuccess();
}

void Apply(CxImage& canvas, void (*effect)(const EffectPixels&))
{
    effect(EffectPixelsOf(canvas));
}

// The blur as users see it, computed the slow way: every pixel, visited row by
// row from the top and left to right, becomes the mean of the 16 x 16 window
// (offsets -8..+7, clipped) of the picture as it stands at that moment.
void NaiveBlur(CxImage& image)
{
    const int W = image.GetImageWidth();
    const int H = image.GetImageHeight();
    std::vector<Rgb> m(std::size_t(W) * std::size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            m[std::size_t(y) * std::size_t(W) + std::size_t(x)] = At(image, x, y);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int v = std::max(0, y - 8); v < std::min(H, y + 8); ++v)
                for (int u = std::max(0, x - 8); u < std::min(W, x + 8); ++u) {
                    const Rgb& c = m[std::size_t(v) * std::size_t(W) + std::size_t(u)];
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++n;
                }
            m[std::size_t(y) * std::size_t(W) + std::size_t(x)] = Rgb{r / n, g / n, b / n};
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb& c = m[std::size_t(y) * std::size_t(W) + std::size_t(x)];
            image.SetImagePixel(x, H - 1 - y, MakeRgbQuad(c.r, c.g, c.b));
        }
}

class ThreadCountGuard
{
  public:
    explicit ThreadCountGuard(int count) : m_saved(GetImageThreadCount()) { SetImageThreadCount(count); }
    ~ThreadCountGuard() { SetImageThreadCount(m_saved); }

  private:
    int m_saved;
};

} // namespace

// ---------------------------------------------------------------------------
// Applying a list

TEST(WallpaperEffectsList, EachEntryDrawsOneNumberAndAppliesByItsProbability)
{
    struct Case
    {
        int probability;
        int draw;
        bool applied;
    };
    constexpr Case cases[] = {
        {100, 32767, true},                 // 100 always applies
        {100, 99, true},    {0, 0, false},  // 0 never applies
        {0, 32700, false},  {50, 49, true}, // (49 mod 100) + 1 = 50
        {50, 50, false},    {50, 149, true}, {1, 100, true}, {1, 101, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "probability " << c.probability << ", draw " << c.draw);
        CxImage canvas = SolidCanvas(3, 2, Rgb{10, 20, 30});
        CSequenceRandomSource random({c.draw});
        const QList<WallpaperEffectChoice> list = {{6 /* Negative */, c.probability}};
        ApplyWallpaperEffects(canvas, &list, random);
        EXPECT_EQ(random.DrawCount(), 1);
        EXPECT_EQ(At(canvas, 2, 1), c.applied ? (Rgb{245, 235, 225}) : (Rgb{10, 20, 30}));
    }
}

TEST(WallpaperEffectsList, AppliesInListOrderAndSkipsUnknownTypesAfterTheirDraw)
{
    // Saturate then Negative differs from Negative then Saturate.
    CxImage canvas = SolidCanvas(2, 2, Rgb{0, 100, 255});
    CSequenceRandomSource random({0, 0, 0, 0});
    const QList<WallpaperEffectChoice> list = {{11, 100}, {0, 100}, {14, 100}, {6, 100}};
    ApplyWallpaperEffects(canvas, &list, random);
    EXPECT_EQ(random.DrawCount(), 4);
    EXPECT_EQ(At(canvas, 0, 0), (Rgb{255 - 128, 255 - 178, 255 - 255}));

    EXPECT_FALSE(ApplyWallpaperEffect(EffectPixelsOf(canvas), 0));
    EXPECT_FALSE(ApplyWallpaperEffect(EffectPixelsOf(canvas), 14));
}

TEST(WallpaperEffectsList, NullListDrawsNothing)
{
    CxImage canvas = SolidCanvas(2, 2, Rgb{1, 2, 3});
    CSequenceRandomSource random({0});
    ApplyWallpaperEffects(canvas, nullptr, random);
    EXPECT_EQ(random.DrawCount(), 0);
    EXPECT_EQ(At(canvas, 1, 1), (Rgb{1, 2, 3}));
}

TEST(WallpaperEffectsList, EmptyCanvasStillDrawsForEachEntry)
{
    CxImage canvas;
    CSequenceRandomSource random({0, 0});
    const QList<WallpaperEffectChoice> list = {{1, 100}, {8, 100}};
    ApplyWallpaperEffects(canvas, &list, random);
    EXPECT_EQ(random.DrawCount(), 2);
    EXPECT_FALSE(canvas.IsImageValid());
}

// Every effect gives the same picture whatever the number of worker threads.
TEST(WallpaperEffectsList, ResultsDoNotDependOnTheNumberOfThreads)
{
    const CxImage source = RandomCanvas(301, 257, 7);
    for (int type = 1; type <= 13; ++type) {
        SCOPED_TRACE(::testing::Message() << "effect " << type);
        CxImage one = source, many = source;
        {
            ThreadCountGuard guard(1);
            ApplyWallpaperEffect(EffectPixelsOf(one), type);
        }
        {
            ThreadCountGuard guard(7);
            ApplyWallpaperEffect(EffectPixelsOf(many), type);
        }
        EXPECT_TRUE(SameImage(many, one));
    }
}

// ---------------------------------------------------------------------------
// Blur

TEST(EffectBlur, MatchesTheInPlaceWalkOnRandomPictures)
{
    struct Size
    {
        int w, h;
    };
    constexpr Size sizes[] = {{1, 1}, {1, 20}, {20, 1}, {7, 5}, {16, 16}, {17, 9}, {40, 33}, {123, 61}};
    unsigned seed = 1;
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.w << " x " << s.h);
        CxImage fast = RandomCanvas(s.w, s.h, seed++);
        CxImage slow = fast;
        Apply(fast, EffectBlur);
        NaiveBlur(slow);
        EXPECT_TRUE(SameImage(fast, slow));
    }
}

TEST(EffectBlur, RowsSharedOverManyThreadsMatchTheInPlaceWalk)
{
    // Rows follow each other across threads a few columns apart: widths of
    // several column blocks and odd sizes, on pools of every size.
    struct Size
    {
        int w, h;
    };
    constexpr Size sizes[] = {{300, 97}, {70, 300}, {129, 20}, {641, 9}};
    unsigned seed = 40;
    for (const Size& s : sizes) {
        const CxImage source = RandomCanvas(s.w, s.h, seed++);
        CxImage slow = source;
        NaiveBlur(slow);
        for (const int threads : {1, 2, 3, 8, 13}) {
            SCOPED_TRACE(::testing::Message() << s.w << " x " << s.h << " on " << threads << " threads");
            ThreadCountGuard guard(threads);
            CxImage fast = source;
            Apply(fast, EffectBlur);
            EXPECT_TRUE(SameImage(fast, slow));
        }
    }
}

TEST(EffectBlur, ReadsPixelsItAlreadyBlurred)
{
    // A single bright pixel at the top-left: the first pixel takes the mean of
    // the 8 x 8 corner (it alone is bright), and that darker value is what
    // its right neighbour then reads, not the bright original.
    CxImage canvas = MakeCanvas(20, 20, [](int x, int y) { return x == 0 && y == 0 ? Rgb{255, 128, 64} : Rgb{}; });
    Apply(canvas, EffectBlur);
    EXPECT_EQ(At(canvas, 0, 0), (Rgb{255 / 64, 128 / 64, 64 / 64}));
    // Window of (1, 0): columns 0..8, rows 0..7 = 72 pixels; column 0 holds
    // the blurred (3, 2, 1).
    EXPECT_EQ(At(canvas, 1, 0), (Rgb{3 / 72, 2 / 72, 1 / 72}));
}

// ---------------------------------------------------------------------------
// The per-pixel effects

TEST(EffectChessboard, DarkensTheTopLeftSquareAndLightensItsNeighbours)
{
    CxImage white = SolidCanvas(70, 40, Rgb{255, 255, 255});
    Apply(white, EffectChessboard);
    EXPECT_EQ(At(white, 0, 0), (Rgb{239, 239, 239}));
    EXPECT_EQ(At(white, 31, 31), (Rgb{239, 239, 239}));
    EXPECT_EQ(At(white, 32, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(white, 0, 32), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(white, 32, 32), (Rgb{239, 239, 239}));
    EXPECT_EQ(At(white, 69, 39), (Rgb{255, 255, 255}));

    CxImage mixed = SolidCanvas(64, 1, Rgb{5, 100, 250});
    Apply(mixed, EffectChessboard);
    EXPECT_EQ(At(mixed, 0, 0), (Rgb{0, 84, 234}));
    EXPECT_EQ(At(mixed, 32, 0), (Rgb{21, 116, 255}));
}

TEST(EffectInterlace, BlackensEverySecondRowFromTheSecond)
{
    CxImage canvas = SolidCanvas(3, 5, Rgb{9, 9, 9});
    Apply(canvas, EffectInterlace);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(At(canvas, 2, y), (y % 2 ? Rgb{} : Rgb{9, 9, 9})) << "row " << y;

    CxImage oneRow = SolidCanvas(4, 1, Rgb{9, 9, 9});
    Apply(oneRow, EffectInterlace);
    EXPECT_EQ(At(oneRow, 3, 0), (Rgb{9, 9, 9}));
}

TEST(EffectMirror, FlipsEveryRowAndKeepsTheMiddleColumn)
{
    CxImage canvas = MakeCanvas(5, 2, [](int x, int y) { return Rgb{x, y, 0}; });
    Apply(canvas, EffectMirror);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(canvas, x, y), (Rgb{4 - x, y, 0}));
}

TEST(EffectColours, ChannelFormulas)
{
    struct Case
    {
        const char* name;
        void (*effect)(const EffectPixels&);
        Rgb in, out;
    };
    const Case cases[] = {
        {"Monochrome", EffectMonochrome, {10, 20, 32}, {20, 20, 20}},
        {"Monochrome truncates", EffectMonochrome, {255, 255, 254}, {254, 254, 254}},
        {"Negative", EffectNegative, {0, 128, 255}, {255, 127, 0}},
        {"Rotate RGB 1", EffectRotateRGB1, {1, 2, 3}, {3, 1, 2}},
        {"Rotate RGB 2", EffectRotateRGB2, {1, 2, 3}, {2, 3, 1}},
        {"Saturate", EffectSaturate, {0, 77, 255}, {128, 166, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage canvas = SolidCanvas(3, 3, c.in);
        Apply(canvas, c.effect);
        EXPECT_EQ(At(canvas, 1, 1), c.out);
        EXPECT_EQ(At(canvas, 2, 0), c.out);
    }
}

TEST(EffectPixelate, BlocksTakeTheirSumOverSixtyFourAlsoWhenCut)
{
    // 14 x 10: the last block column is 6 pixels wide, the last block row 2
    // pixels high; they come out darker.
    CxImage canvas = SolidCanvas(14, 10, Rgb{200, 64, 0});
    Apply(canvas, EffectPixelate);
    EXPECT_EQ(At(canvas, 0, 0), (Rgb{200, 64, 0}));
    EXPECT_EQ(At(canvas, 13, 7), (Rgb{6 * 8 * 200 / 64, 6 * 8 * 64 / 64, 0}));
    EXPECT_EQ(At(canvas, 7, 9), (Rgb{8 * 2 * 200 / 64, 8 * 2 * 64 / 64, 0}));
    EXPECT_EQ(At(canvas, 8, 8), (Rgb{6 * 2 * 200 / 64, 6 * 2 * 64 / 64, 0}));

    // A full block of distinct colours becomes one colour: the truncated mean.
    CxImage ramp = MakeCanvas(8, 8, [](int x, int y) { return Rgb{x + 8 * y, 3 * x, 255}; });
    Apply(ramp, EffectPixelate);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(ramp, x, y), (Rgb{2016 / 64, 3 * 28 * 8 / 64, 255}));
}

TEST(EffectPixelate, WideCanvasLastColumnIsSixPixels)
{
    CxImage canvas = SolidCanvas(1366, 8, Rgb{128, 128, 128});
    Apply(canvas, EffectPixelate);
    EXPECT_EQ(At(canvas, 1359, 0), (Rgb{128, 128, 128}));
    EXPECT_EQ(At(canvas, 1360, 0), (Rgb{96, 96, 96}));
    EXPECT_EQ(At(canvas, 1365, 7), (Rgb{96, 96, 96}));
}

TEST(EffectTiles, BevelsWholeTilesAndLeavesTheStrips)
{
    CxImage canvas = SolidCanvas(1366, 768, Rgb{128, 128, 128});
    Apply(canvas, EffectTiles);
    struct Case
    {
        int x, y, value;
    };
    constexpr Case cases[] = {
        {0, 0, 144},    {63, 0, 144},     {0, 63, 112},     {63, 63, 112}, {0, 1, 144},      {63, 1, 112},
        {1, 1, 143},    {62, 1, 143},     {1, 62, 113},     {2, 2, 142},   {3, 3, 141},      {3, 60, 115},
        {60, 4, 115},   {4, 4, 128},      {31, 31, 128},    {64, 0, 144},  {1343, 767, 112}, {1343, 704, 144},
        {1344, 0, 128}, {1365, 767, 128}, {1344, 100, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(canvas, c.x, c.y), (Rgb{c.value, c.value, c.value})) << "at " << c.x << ", " << c.y;

    // Clamping at both ends.
    CxImage bright = SolidCanvas(64, 64, Rgb{250, 5, 128});
    Apply(bright, EffectTiles);
    EXPECT_EQ(At(bright, 0, 0), (Rgb{255, 21, 144}));
    EXPECT_EQ(At(bright, 63, 63), (Rgb{234, 0, 112}));

    CxImage narrow = SolidCanvas(63, 200, Rgb{128, 128, 128});
    Apply(narrow, EffectTiles);
    EXPECT_EQ(At(narrow, 0, 0), (Rgb{128, 128, 128}));
}

// ---------------------------------------------------------------------------
// Ripples

namespace {
double RippleHeight(int x, int y, int cx, int cy)
{
    const double d = std::sqrt(double(x - cx) * (x - cx) + double(y - cy) * (y - cy));
    return (std::sin(d / 20) * 0.5 + 0.5) * 100;
}
// Each pixel has its own colour, so that the source of a pixel can be read.
Rgb Coded(int x, int y)
{
    return Rgb{x % 256, y % 256, (x / 256) * 16 + (y / 256)};
}
} // namespace

TEST(EffectRipples, CentrePixelShowsThePixelTwentyFourToTheRightAndBelow)
{
    CxImage canvas = MakeCanvas(101, 101, Coded);
    Apply(canvas, EffectRipples);
    EXPECT_EQ(At(canvas, 50, 50), Coded(74, 74));
}

TEST(EffectRipples, EveryPixelTakesItsDisplacedSourceOrBlack)
{
    struct Size
    {
        int w, h;
    };
    constexpr Size sizes[] = {{200, 150}, {97, 301}, {1, 5}, {5, 1}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.w << " x " << s.h);
        const CxImage source = MakeCanvas(s.w, s.h, Coded);
        CxImage canvas = source;
        Apply(canvas, EffectRipples);
        const int cx = s.w / 2, cy = s.h / 2;
        int black = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                Rgb expected = Coded(x, y); // last column and row keep theirs
                if (x < s.w - 1 && y < s.h - 1) {
                    const double h = RippleHeight(x, y, cx, cy);
                    const int sx = x + int(std::trunc(10 * (RippleHeight(x + 1, y, cx, cy) - h)));
                    const int sy = y + int(std::trunc(10 * (RippleHeight(x, y + 1, cx, cy) - h)));
                    const bool inside = sx >= 0 && sx < s.w && sy >= 0 && sy < s.h;
                    expected = inside ? Coded(sx, sy) : Rgb{};
                    black += inside ? 0 : 1;
                }
                ASSERT_EQ(At(canvas, x, y), expected) << "at " << x << ", " << y;
            }
        if (s.w > 50 && s.h > 50) {
            EXPECT_GT(black, 0) << "sources outside the picture give black";
        }
    }
}

// ---------------------------------------------------------------------------
// Weave

TEST(EffectWeave, StripsFollowTheWalkedGradient)
{
    // Grey 46 shows where walking the factor line by line differs from the
    // closed formula (for example column 104 gives 39, not 40).
    constexpr int down[24] = {46, 44, 43, 41, 39, 38, 36, 35, 33, 32, 30, 29,
                              27, 26, 24, 23, 21, 20, 18, 17, 15, 14, 12, 11};
    constexpr int up[24] = {11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27,
                            29, 31, 32, 34, 35, 37, 38, 40, 41, 43, 44, 46};
    CxImage canvas = SolidCanvas(300, 260, Rgb{46, 46, 46});
    Apply(canvas, EffectWeave);
    const auto grey = [](int v) { return Rgb{v, v, v}; };
    EXPECT_EQ(At(canvas, 0, 0), grey(46));
    EXPECT_EQ(At(canvas, 99, 99), grey(46));
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(::testing::Message() << "line " << k);
        // Cell (0, 0), even: vertical strip bright at its left, horizontal
        // strip bright at its bottom.
        EXPECT_EQ(At(canvas, 100 + k, 0), grey(down[k]));
        EXPECT_EQ(At(canvas, 100 + k, 99), grey(down[k]));
        EXPECT_EQ(At(canvas, 0, 100 + k), grey(up[k]));
        EXPECT_EQ(At(canvas, 99, 100 + k), grey(up[k]));
        // Cell (1, 0), odd: the other way round.
        EXPECT_EQ(At(canvas, 224 + k, 50), grey(up[k]));
        EXPECT_EQ(At(canvas, 150, 100 + k), grey(down[k]));
        // Cell (0, 1), odd, cut by the bottom border at row 259.
        EXPECT_EQ(At(canvas, 100 + k, 200), grey(up[k]));
    }
    // Crossings keep 15 %.
    EXPECT_EQ(At(canvas, 100, 100), grey(6));
    EXPECT_EQ(At(canvas, 123, 123), grey(6));
    EXPECT_EQ(At(canvas, 247, 123), grey(6));
    // Cell (2, 0) is cut by the right border at column 299: its square stays.
    EXPECT_EQ(At(canvas, 299, 0), grey(46));

    // At the dim end of a downward walk, 4 becomes 0 where the formula gives 1.
    CxImage dark = SolidCanvas(124, 1, Rgb{4, 8, 255});
    Apply(dark, EffectWeave);
    EXPECT_EQ(At(dark, 123, 0), (Rgb{0, 1, 63}));
    EXPECT_EQ(At(dark, 100, 0), (Rgb{4, 8, 255}));
}

TEST(EffectWeave, FullHdCanvasHasSixteenByNineCells)
{
    CxImage canvas = SolidCanvas(1920, 1080, Rgb{200, 200, 200});
    Apply(canvas, EffectWeave);
    // Cell column 15 starts at column 1860 and keeps only 60 columns of its
    // square; cell row 8 starts at row 992 and keeps 88 rows of its squares
    // and vertical strips.
    struct Case
    {
        int x, y, value;
    };
    constexpr Case cases[] = {
        {1919, 1079, 200}, // square of cell (15, 8)
        {1836, 1079, 200}, // vertical strip of cell (14, 8), bright end
        {1859, 1079, 49},  // ... its dim end
        {1859, 991, 30},   // crossing of cell (14, 7)
        {1919, 991, 200},  // horizontal strip of cell (15, 7), bright end at its bottom
        {1919, 968, 50},   // ... its dim end at its top
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(canvas, c.x, c.y), (Rgb{c.value, c.value, c.value})) << "at " << c.x << ", " << c.y;
}
