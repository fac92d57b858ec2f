// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The wallpaper compositor's placement on small canvases, pixel by pixel:
// every position and fill, the Mirror and Extend layouts with two and three
// monitors, and the Collage photo with a fixed random sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QDir>
#include <QImage>

#include "engine/common/RandomSource.h"
#include "engine/compose/ComposeWallpaper.h"
#include "engine/compose/DesktopWallpaperObject.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/settings/Settings.h"
#include "platform/image/Image.h"
#include "tests/mock/FakeClock.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"

using namespace WallpaperCompose;

namespace {

// A distinct colour for every pixel of a test image: column, row from the
// top, and a tag that tells images apart.
ColorRef Marker(int x, int yTop, int tag = 7)
{
    return MakeColorRef(10 + x, 100 + yTop, tag);
}

CxImage MakeMarkedImage(int w, int h, int tag = 7)
{
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 24));
    for (int yTop = 0; yTop < h; ++yTop)
        for (int x = 0; x < w; ++x)
            image.SetImagePixelColorRef(x, h - 1 - yTop, Marker(x, yTop, tag));
    return image;
}

CxImage MakeCanvas(int w, int h, ColorRef color)
{
    CxImage canvas;
    EXPECT_TRUE(PrepareCanvas(canvas, w, h, true));
    FillImage(canvas, color);
    return canvas;
}

ColorRef PixelTop(const CxImage& image, int x, int yTop)
{
    const RgbQuad q = image.GetImagePixel(x, image.GetImageHeight() - 1 - yTop);
    return MakeColorRef(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

QString ColorText(ColorRef c)
{
    return QString("(%1,%2,%3)").arg(ColorRefRed(c)).arg(ColorRefGreen(c)).arg(ColorRefBlue(c));
}

// Compares the whole canvas with a model, naming the first differing pixel.
::testing::AssertionResult CanvasMatches(const CxImage& canvas, const std::function<ColorRef(int x, int yTop)>& model)
{
    for (int yTop = 0; yTop < canvas.GetImageHeight(); ++yTop)
        for (int x = 0; x < canvas.GetImageWidth(); ++x) {
            const ColorRef got = PixelTop(canvas, x, yTop);
            const ColorRef want = model(x, yTop);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "first difference at column " << x << ", row " << yTop << " from the top: got "
                       << ColorText(got).toStdString() << ", expected " << ColorText(want).toStdString();
        }
    return ::testing::AssertionSuccess();
}

constexpr ColorRef kFill = MakeColorRef(1, 2, 3);
constexpr ColorRef kOld = MakeColorRef(50, 60, 70);

} // namespace

// Center (and StretchFillScreen, whose image already has the target's size):
// the smaller margin is at the left and at the bottom; a larger image loses
// the smaller part on the left and at the bottom.
TEST(DrawImageInRect, CenterPutsTheSmallerMarginLeftAndBelow)
{
    struct Case
    {
        int canvasW, canvasH, imageW, imageH;
    };
    constexpr Case cases[] = {
        {10, 9, 5, 4},  // 5 narrower, 5 lower: 2 fill columns left, 3 right; 2 rows below, 3 above
        {6, 5, 11, 10}, // 5 wider and higher: 2 columns lost left, 3 right; 2 rows lost below
        {7, 7, 7, 7},   // exact fit
        {8, 3, 3, 6},   // narrower but higher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("canvas %1x%2 image %3x%4")
                         .arg(c.canvasW)
                         .arg(c.canvasH)
                         .arg(c.imageW)
                         .arg(c.imageH)
                         .toStdString());
        CxImage canvas = MakeCanvas(c.canvasW, c.canvasH, kOld);
        const CxImage image = MakeMarkedImage(c.imageW, c.imageH);
        const EdgeRect target{0, 0, c.canvasW, c.canvasH};
        DrawImageInRect(image, canvas, target, PositionCenter, LayoutExtend, kFill, nullptr);
        const int dx = (c.canvasW - c.imageW) / 2;
        const int dy = (c.canvasH - c.imageH) / 2;
        EXPECT_TRUE(CanvasMatches(canvas, [&](int x, int yTop) {
            const int ix = x - dx;
            const int rowFromBottom = c.canvasH - 1 - yTop;
            const int iyBottom = rowFromBottom - dy;
            if (ix < 0 || ix >= c.imageW || iyBottom < 0 || iyBottom >= c.imageH)
                return kFill;
            return Marker(ix, c.imageH - 1 - iyBottom);
        }));
    }
    // The worked example: 5 narrower leaves columns 0-1 and 7-9 filled.
    CxImage canvas = MakeCanvas(10, 4, kOld);
    DrawImageInRect(MakeMarkedImage(5, 4), canvas, {0, 0, 10, 4}, PositionCenter, LayoutExtend, kFill, nullptr);
    EXPECT_EQ(PixelTop(canvas, 1, 0), kFill);
    EXPECT_EQ(PixelTop(canvas, 2, 0), Marker(0, 0));
    EXPECT_EQ(PixelTop(canvas, 6, 0), Marker(4, 0));
    EXPECT_EQ(PixelTop(canvas, 7, 0), kFill);
}

TEST(DrawImageInRect, TilesAreAnchoredAtTheCanvasCornerWhateverTheTarget)
{
    CxImage canvas = MakeCanvas(12, 9, kOld);
    const CxImage image = MakeMarkedImage(5, 4);
    const EdgeRect target{3, 2, 11, 8};
    DrawImageInRect(image, canvas, target, PositionTileIdentical, LayoutMirror, kFill, nullptr);
    EXPECT_TRUE(CanvasMatches(canvas, [&](int x, int yTop) {
        if (x < target.left || x >= target.right || yTop < target.top || yTop >= target.bottom)
            return kOld;
        return Marker(x % 5, yTop % 4);
    }));
}

// A canvas 10 rows high with an image 4 rows high: floor(10 / 4) = 2, so tile
// row 0 is upright, row 1 mirrored top-bottom, row 2 upright; odd tile
// columns are mirrored left-right.
TEST(DrawImageInRect, TileFlipMirrorsOddColumnsAndRowsCountedFromTheLastWholeRow)
{
    struct Case
    {
        int canvasW, canvasH, imageW, imageH;
    };
    constexpr Case cases[] = {{13, 10, 4, 4}, {9, 12, 3, 4}, {7, 5, 7, 5}, {11, 7, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("canvas %1x%2 image %3x%4")
                         .arg(c.canvasW)
                         .arg(c.canvasH)
                         .arg(c.imageW)
                         .arg(c.imageH)
                         .toStdString());
        CxImage canvas = MakeCanvas(c.canvasW, c.canvasH, kOld);
        DrawImageInRect(MakeMarkedImage(c.imageW, c.imageH), canvas, {0, 0, c.canvasW, c.canvasH}, PositionTileFlip,
                        LayoutExtend, kFill, nullptr);
        EXPECT_TRUE(CanvasMatches(canvas, [&](int x, int yTop) {
            int ix = x % c.imageW;
            int iy = yTop % c.imageH;
            if ((x / c.imageW) % 2 == 1)
                ix = c.imageW - 1 - ix;
            if ((c.canvasH / c.imageH - yTop / c.imageH) % 2 == 1)
                iy = c.imageH - 1 - iy;
            return Marker(ix, iy);
        }));
    }
    CxImage canvas = MakeCanvas(8, 10, kOld);
    DrawImageInRect(MakeMarkedImage(4, 4), canvas, {0, 0, 8, 10}, PositionTileFlip, LayoutExtend, kFill, nullptr);
    EXPECT_EQ(PixelTop(canvas, 0, 0), Marker(0, 0)); // tile row 0 upright
    EXPECT_EQ(PixelTop(canvas, 0, 4), Marker(0, 3)); // tile row 1 mirrored top-bottom
    EXPECT_EQ(PixelTop(canvas, 0, 8), Marker(0, 0)); // tile row 2 upright
    EXPECT_EQ(PixelTop(canvas, 4, 0), Marker(3, 0)); // tile column 1 mirrored left-right
}

TEST(DrawImageInRect, UnknownPositionOrMissingPrimaryDrawsNothing)
{
    for (int position : {0, 6, -1}) {
        CxImage canvas = MakeCanvas(6, 6, kOld);
        DrawImageInRect(MakeMarkedImage(2, 2), canvas, {0, 0, 6, 6}, position, LayoutExtend, kFill, nullptr);
        EXPECT_TRUE(CanvasMatches(canvas, [](int, int) { return kOld; })) << "position " << position;
    }
    CxImage canvas = MakeCanvas(6, 6, kOld);
    DrawImageInRect(MakeMarkedImage(2, 2), canvas, {0, 0, 6, 6}, PositionStretchSmart, LayoutExtend, kFill, nullptr);
    EXPECT_TRUE(CanvasMatches(canvas, [](int, int) { return kOld; }));
}

// StretchSmart over the whole desktop: the image fitted to the canvas is
// centred on the primary monitor, or starts at its left edge when wider.
TEST(DrawImageInRect, StretchSmartExtendFollowsThePrimaryMonitor)
{
    struct Case
    {
        const char* name;
        EdgeRect primary;
        int imageW, imageH;
        int expectLeft, expectTop; // image's top-left on the canvas
    };
    const Case cases[] = {
        {"narrow image centred on a left primary", {0, 0, 10, 10}, 6, 10, 2, 0},
        {"narrow image centred on a right primary", {10, 0, 20, 10}, 6, 10, 12, 0},
        {"wide image starts at the left primary's edge", {0, 0, 10, 10}, 20, 5, 0, 3}, // 2 rows below, 3 above
        {"wide image ends at the right primary's edge", {10, 0, 20, 10}, 14, 4, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage canvas = MakeCanvas(20, 10, kOld);
        DrawImageInRect(MakeMarkedImage(c.imageW, c.imageH), canvas, {0, 0, 20, 10}, PositionStretchSmart, LayoutExtend,
                        kFill, &c.primary);
        EXPECT_TRUE(CanvasMatches(canvas, [&](int x, int yTop) {
            const int ix = x - c.expectLeft;
            const int iy = yTop - c.expectTop;
            if (ix < 0 || ix >= c.imageW || iy < 0 || iy >= c.imageH)
                return kFill;
            return Marker(ix, iy);
        }));
    }
}

TEST(PlacementSize, ByPosition)
{
    const EdgeRect target{5, 5, 25, 15}; // 20 x 10
    EXPECT_EQ(PlacementSize(target, 4, 4, PositionStretchFillScreen), (EdgeRect{0, 0, 20, 10}));
    EXPECT_EQ(PlacementSize(target, 4, 4, PositionCenter), (EdgeRect{0, 0, 4, 4}));
    EXPECT_EQ(PlacementSize(target, 4, 4, PositionTileIdentical), (EdgeRect{0, 0, 4, 4}));
    EXPECT_EQ(PlacementSize(target, 4, 4, PositionTileFlip), (EdgeRect{0, 0, 4, 4}));
    EXPECT_EQ(PlacementSize(target, 4, 4, PositionStretchSmart), (EdgeRect{0, 0, 10, 10}));
    EXPECT_EQ(PlacementSize(target, 8, 2, PositionStretchSmart), (EdgeRect{0, 0, 20, 5}));
    EXPECT_EQ(PlacementSize(target, 8, 2, 9), (EdgeRect{0, 0, 20, 5}));
    EXPECT_EQ(PlacementSize(target, 0, 0, PositionStretchSmart), (EdgeRect{}));
}

namespace {

DesktopLayout TwoSideBySide()
{
    DesktopLayout d;
    d.width = 20;
    d.height = 8;
    d.monitors = {{0, 0, 10, 8}, {10, 0, 20, 8}};
    d.primary = 0;
    return d;
}

// A source of one colour (resampling keeps it).
CxImage MakePlain(int w, int h, ColorRef color)
{
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 24));
    FillImage(image, color);
    return image;
}

} // namespace

TEST(PlaceSourceOnCanvas, FillColours)
{
    // An image of two colours, half and half: its average is their mean.
    CxImage source;
    ASSERT_TRUE(source.Create(2, 1, 24));
    source.SetImagePixelColorRef(0, 0, MakeColorRef(100, 0, 50));
    source.SetImagePixelColorRef(1, 0, MakeColorRef(201, 40, 0));
    struct Case
    {
        int fill;
        ColorRef expected;
    };
    const Case cases[] = {
        {FillGlobalTint, MakeColorRef(150, 20, 25)},
        {FillCustomColor, MakeColorRef(9, 8, 7)},
        {FillRandomColor, MakeColorRef(300 % 256, 77, 1000 % 256)},
        {4, MakeColorRef(0, 0, 0)},
        {5, MakeColorRef(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        CxImage canvas = MakeCanvas(6, 3, kOld);
        DesktopLayout desktop;
        desktop.width = 6;
        desktop.height = 3;
        desktop.monitors = {{0, 0, 6, 3}};
        desktop.primary = 0;
        PlacementSettings settings;
        settings.position = PositionCenter;
        settings.fill = c.fill;
        settings.customColor = MakeColorRef(9, 8, 7);
        CSequenceRandomSource random({300, 77, 1000});
        ASSERT_TRUE(PlaceSourceOnCanvas(source, canvas, desktop, settings, random, {}));
        EXPECT_EQ(PixelTop(canvas, 0, 0), c.expected);
        EXPECT_EQ(PixelTop(canvas, 2, 1), MakeColorRef(100, 0, 50));
        EXPECT_EQ(random.DrawCount(), c.fill == FillRandomColor ? 3 : 0);
    }
}

// Mirror: each monitor shows the image centred in its own area; stacked
// monitors keep the lower image in the lower monitor's rows.
TEST(PlaceSourceOnCanvas, MirrorCentresTheImageInEachMonitor)
{
    struct Case
    {
        const char* name;
        int w, h;
        QList<EdgeRect> monitors;
    };
    const Case cases[] = {
        {"side by side", 20, 8, {{0, 0, 10, 8}, {10, 0, 20, 8}}},
        {"stacked", 6, 14, {{0, 0, 6, 6}, {0, 6, 6, 14}}},
        {"different sizes", 16, 8, {{0, 0, 10, 8}, {10, 2, 16, 6}}},
    };
    const CxImage image = MakeMarkedImage(4, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopLayout desktop;
        desktop.width = c.w;
        desktop.height = c.h;
        desktop.monitors = c.monitors;
        desktop.primary = 0;
        PlacementSettings settings;
        settings.layout = LayoutMirror;
        settings.position = PositionCenter;
        settings.fill = FillCustomColor;
        settings.customColor = kFill;
        CxImage canvas = MakeCanvas(c.w, c.h, kOld);
        CSequenceRandomSource random;
        ASSERT_TRUE(PlaceSourceOnCanvas(image, canvas, desktop, settings, random, {}));
        EXPECT_TRUE(CanvasMatches(canvas, [&](int x, int yTop) {
            for (const EdgeRect& m : c.monitors) {
                if (x < m.left || x >= m.right || yTop < m.top || yTop >= m.bottom)
                    continue;
                const int left = m.left + (m.Width() - 4) / 2;
                const int bottomRowFromBottom = (c.h - m.bottom) + (m.Height() - 2) / 2;
                const int ix = x - left;
                const int iyBottom = (c.h - 1 - yTop) - bottomRowFromBottom;
                if (ix < 0 || ix >= 4 || iyBottom < 0 || iyBottom >= 2)
                    return kFill;
                return Marker(ix, 1 - iyBottom);
            }
            return kOld; // outside every monitor: untouched
        }));
    }
}

// Effects run after each placement over the whole canvas: with three mirrored
// monitors and a negation, the first area is negated three times, the second
// twice, the third once.
TEST(PlaceSourceOnCanvas, MirrorAppliesTheEffectsOncePerPlacement)
{
    DesktopLayout desktop;
    desktop.width = 9;
    desktop.height = 2;
    desktop.monitors = {{0, 0, 3, 2}, {3, 0, 6, 2}, {6, 0, 9, 2}};
    desktop.primary = 1;
    PlacementSettings settings;
    settings.layout = LayoutMirror;
    settings.position = PositionStretchFillScreen;
    const ColorRef c = MakeColorRef(10, 20, 30);
    const ColorRef negated = MakeColorRef(245, 235, 225);
    CxImage canvas = MakeCanvas(9, 2, kOld);
    CSequenceRandomSource random;
    int applied = 0;
    ASSERT_TRUE(PlaceSourceOnCanvas(MakePlain(5, 5, c), canvas, desktop, settings, random, [&](CxImage& image) {
        ++applied;
        image.NegateImage();
    }));
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(PixelTop(canvas, 0, 0), negated);
    EXPECT_EQ(PixelTop(canvas, 4, 1), c);
    EXPECT_EQ(PixelTop(canvas, 8, 0), negated);

    // Extend: one target, one application.
    settings.layout = LayoutExtend;
    applied = 0;
    ASSERT_TRUE(
        PlaceSourceOnCanvas(MakePlain(5, 5, c), canvas, desktop, settings, random, [&](CxImage&) { ++applied; }));
    EXPECT_EQ(applied, 1);
}

TEST(PlaceSourceOnCanvas, ExtendStretchFillCoversEveryMonitor)
{
    DesktopLayout desktop = TwoSideBySide();
    PlacementSettings settings;
    settings.position = PositionStretchFillScreen;
    CxImage canvas = MakeCanvas(20, 8, kOld);
    CSequenceRandomSource random;
    const ColorRef c = MakeColorRef(90, 80, 70);
    ASSERT_TRUE(PlaceSourceOnCanvas(MakePlain(3, 3, c), canvas, desktop, settings, random, {}));
    EXPECT_TRUE(CanvasMatches(canvas, [&](int, int) { return c; }));

    // Mirrored monitors of different sizes each get the image at their size;
    // the source stays usable for every one of them.
    desktop.monitors = {{0, 0, 10, 8}, {10, 2, 16, 6}, {16, 0, 20, 8}};
    settings.layout = LayoutMirror;
    canvas = MakeCanvas(20, 8, kOld);
    const CxImage source = MakePlain(3, 3, c);
    ASSERT_TRUE(PlaceSourceOnCanvas(source, canvas, desktop, settings, random, {}));
    EXPECT_TRUE(CanvasMatches(
        canvas, [&](int x, int yTop) { return x >= 10 && x < 16 && (yTop < 2 || yTop >= 6) ? kOld : c; }));
    EXPECT_EQ(source.GetImageWidth(), 3);
}

// The Collage photo, turned by 0 degrees (random 30), lands with its
// lower-left corner at (random mod W - pw / 2, random mod H - ph / 2) counted
// from the canvas's bottom-left; a 16-pixel light frame with a grey outline
// surrounds the picture. The rest of the canvas keeps what it showed.
TEST(PlaceSourceOnCanvas, CollageAddsAFramedPhotoAtTheDrawnPlace)
{
    const int W = 400, H = 1000; // photo height trunc(1000 x 0.3f) = 300, not 299
    DesktopLayout desktop;
    desktop.width = W;
    desktop.height = H;
    desktop.monitors = {{0, 0, W, H}};
    desktop.primary = 0;
    PlacementSettings settings;
    settings.style = StyleCollage;
    settings.layout = LayoutMirror; // ignored by the Collage style
    const ColorRef picture = MakeColorRef(10, 130, 220);
    CxImage canvas = MakeCanvas(W, H, kOld);
    CSequenceRandomSource random({30, 250, 600});
    int applied = 0;
    ASSERT_TRUE(PlaceSourceOnCanvas(MakePlain(40, 60, picture), canvas, desktop, settings, random,
                                    [&](CxImage&) { ++applied; }));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(random.DrawCount(), 3);
    const int ph = 300, pw = 200; // 300 x (40 / 60)
    const int x = 250 % W - pw / 2, y = 600 % H - ph / 2;
    const auto at = [&](int column, int rowFromBottom) {
        const RgbQuad q = canvas.GetImagePixel(column, rowFromBottom);
        return MakeColorRef(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    const ColorRef outline = MakeColorRef(200, 200, 200);
    const ColorRef card = MakeColorRef(245, 245, 245);
    EXPECT_EQ(at(x, y), outline);
    EXPECT_EQ(at(x + pw + 31, y + ph + 31), outline);
    EXPECT_EQ(at(x + 1, y + 1), card);
    EXPECT_EQ(at(x + 15, y + 15), card);
    EXPECT_EQ(at(x + 16, y + 16), picture);
    EXPECT_EQ(at(x + 16 + pw - 1, y + 16 + ph - 1), picture);
    EXPECT_EQ(at(x + 16 + pw, y + 16 + ph), card);
    EXPECT_EQ(at(x - 1, y), kOld);
    EXPECT_EQ(at(x, y + ph + 32), kOld);
    EXPECT_EQ(at(0, 0), kOld);
}

TEST(PrepareCanvas, KeepsOrReplacesTheCanvas)
{
    CxImage canvas = MakeCanvas(4, 3, kOld);
    ASSERT_TRUE(PrepareCanvas(canvas, 4, 3, false));
    EXPECT_EQ(PixelTop(canvas, 3, 2), kOld);
    ASSERT_TRUE(PrepareCanvas(canvas, 4, 3, true));
    EXPECT_EQ(PixelTop(canvas, 3, 2), 0u);
    FillImage(canvas, kOld);
    ASSERT_TRUE(PrepareCanvas(canvas, 5, 3, false));
    EXPECT_EQ(canvas.GetImageWidth(), 5);
    EXPECT_EQ(PixelTop(canvas, 0, 0), 0u);
    // No monitors, no virtual screen: nothing to compose on.
    EXPECT_FALSE(PrepareCanvas(canvas, 0, 0, false));
    EXPECT_FALSE(PrepareCanvas(canvas, 10, 0, true));
}

TEST(ComposeTargetRects, ByLayoutAndStyle)
{
    DesktopLayout desktop = TwoSideBySide();
    PlacementSettings settings;
    EXPECT_EQ(ComposeTargetRects(desktop, settings), (QList<EdgeRect>{{0, 0, 20, 8}}));
    settings.layout = LayoutMirror;
    EXPECT_EQ(ComposeTargetRects(desktop, settings), desktop.monitors);
    settings.style = StyleCollage;
    EXPECT_EQ(ComposeTargetRects(desktop, settings), (QList<EdgeRect>{{0, 0, 20, 8}}));
    settings.style = StyleCycle;
    desktop.monitors.clear();
    desktop.primary = -1;
    EXPECT_EQ(ComposeTargetRects(desktop, settings), (QList<EdgeRect>{{0, 0, 20, 8}}));
}

TEST(ExpandInfoTextVariables, FileAndFolderNames)
{
    struct Case
    {
        const char* text;
        const char* path;
        const char* expected;
    };
    constexpr Case cases[] = {
        {"$FILENAME_NOEXTENSION", "/home/u/Pics/sea.jpg", "sea"},
        {"$FILENAME_EXTENSION", "/home/u/Pics/sea.jpg", "sea.jpg"},
        {"$FOLDER_PATH", "/home/u/Pics/sea.jpg", "home/u/Pics/"},
        {"$FOLDER_PATH", "//server/share/sea.jpg", "server/share/"},
        {"$FILENAME_NOEXTENSION - $FILENAME_NOEXTENSION", "/p/a.b.png", "a.b - a.b"},
        {"$FILENAME_NOEXTENSION", "/p/notes", "notes"},
        {"plain text", "/p/a.png", "plain text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandInfoTextVariables(c.text, c.path), QString(c.expected)) << c.text << " " << c.path;
}

// ---- The compositor object with its settings -----------------------------

namespace {

// Two monitors side by side (the right one shorter), the settings of a
// private store, a plain grey image; the object composes without writing.
class CompositorObjectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_previous = SetCurrentMonitorSource(std::make_shared<FakeMonitorSource>(
            QList<MonitorDesc>{FakeMonitorSource::Monitor(0, 0, 300, 200, true, "LEFT"),
                               FakeMonitorSource::Monitor(300, 0, 200, 150, false, "RIGHT")}));
        m_desktop.Rebuild();
        m_image = m_env.Root() + "/grey.png";
        QImage grey(10, 10, QImage::Format_RGB888);
        grey.fill(qRgb(128, 128, 128));
        ASSERT_TRUE(grey.save(m_image, "PNG"));
        m_object.SetDesktopInfo(&m_desktop);
        m_object.SetRandomSource(&m_random);
        m_object.SetSourceImagePath(m_image);
        m_object.SetPreviewOnly(true);
        SetWallpaperPosition(WallpaperPositionStretchFillScreen);
        SetWallpaperMultiScreenLayout(WallpaperLayoutMirror);
    }
    void TearDown() override { SetCurrentMonitorSource(m_previous); }

    CxImage Compose()
    {
        m_object.ReadSettings();
        EXPECT_TRUE(m_object.ComposeWithImage(QString()));
        return m_object.GetCanvas();
    }

    // The bounding box (canvas coordinates, rows from the top) of the pixels
    // that differ between two canvases; empty when none differ.
    static EdgeRect Changed(const CxImage& a, const CxImage& b)
    {
        EdgeRect box{a.GetImageWidth(), a.GetImageHeight(), 0, 0};
        for (int yTop = 0; yTop < a.GetImageHeight(); ++yTop)
            for (int x = 0; x < a.GetImageWidth(); ++x)
                if (PixelTop(a, x, yTop) != PixelTop(b, x, yTop)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, yTop);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, yTop + 1);
                }
        return box.right == 0 ? EdgeRect{} : box;
    }

    TestEnv m_env;
    CDesktopInfo m_desktop;
    CSequenceRandomSource m_random;
    CDesktopWallpaperObject m_object;
    QString m_image;
    std::shared_ptr<IMonitorSource> m_previous;
};

} // namespace

// The information text and its bar stay on the chosen monitor; an index
// outside the table means the first monitor.
TEST_F(CompositorObjectTest, InformationTextIsDrawnOnItsMonitor)
{
    const CxImage plain = Compose();
    WriteProfileInt(Setting::Wallpapers::InfoShow, 1);
    WriteProfileString(Setting::Wallpapers::InfoText, "$FILENAME_NOEXTENSION");
    struct Case
    {
        int monitor;
        EdgeRect area;
    };
    const Case cases[] = {
        {1, {300, 0, 500, 150}}, {0, {0, 0, 300, 200}}, {3, {0, 0, 300, 200}}, {-1, {0, 0, 300, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        WriteProfileInt(Setting::Wallpapers::InfoMonitor, c.monitor);
        const EdgeRect changed = Changed(plain, Compose());
        ASSERT_GT(changed.Width(), 0);
        EXPECT_GE(changed.left, c.area.left);
        EXPECT_LE(changed.right, c.area.right);
        EXPECT_GE(changed.top, c.area.top);
        EXPECT_LE(changed.bottom, c.area.bottom);
        // The bar spans the monitor's width.
        EXPECT_EQ(changed.left, c.area.left);
        EXPECT_EQ(changed.right, c.area.right);
    }
    // Not in the Collage style.
    SetWallpaperUpdateStyle(WallpaperUpdateStyleCollage);
    m_object.Canvas() = plain;
    m_object.ReadSettings();
    m_object.SetUpdateStyle(WallpaperUpdateStyleCycle); // place as before, only the stored style says Collage
    ASSERT_TRUE(m_object.ComposeWithImage(QString()));
    EXPECT_EQ(Changed(plain, m_object.GetCanvas()), EdgeRect{});
}

TEST_F(CompositorObjectTest, CalendarIsDrawnOnThePrimaryMonitorOnly)
{
    const CxImage plain = Compose();
    WriteProfileInt(Setting::Wallpapers::CalendarShow, 1);
    WriteProfileInt(Setting::Wallpapers::CalendarSize, 50);
    WriteProfileInt(Setting::Wallpapers::CalendarPosX, 100);
    WriteProfileInt(Setting::Wallpapers::CalendarPosY, 100);
    const EdgeRect changed = Changed(plain, Compose());
    // 100 rows high, 80 wide, in the primary monitor's bottom-right corner.
    EXPECT_EQ(changed, (EdgeRect{220, 100, 300, 200}));

    // No primary monitor: no calendar.
    SetCurrentMonitorSource(std::make_shared<FakeMonitorSource>(
        QList<MonitorDesc>{FakeMonitorSource::Monitor(0, 0, 300, 200, false, "LEFT"),
                           FakeMonitorSource::Monitor(300, 0, 200, 150, false, "RIGHT")}));
    m_desktop.Rebuild();
    EXPECT_EQ(Changed(plain, Compose()), EdgeRect{});
}

// Monitors at negative coordinates (left of and above the primary one) and
// one with a gap: every monitor's area of the canvas gets its picture, the
// rest stays black, and the calendar lands on the primary monitor.
TEST_F(CompositorObjectTest, NegativeOriginsAndGapsKeepEveryMonitorOnTheCanvas)
{
    auto source = std::make_shared<FakeMonitorSource>(
        QList<MonitorDesc>{FakeMonitorSource::Monitor(0, 0, 300, 200, true, "MAIN"),
                           FakeMonitorSource::Monitor(-200, -150, 200, 150, false, "UPPER-LEFT"),
                           FakeMonitorSource::Monitor(350, 50, 100, 100, false, "BEYOND-A-GAP")});
    SetCurrentMonitorSource(source);
    m_desktop.Rebuild();
    ASSERT_EQ(m_desktop.GetOrigin(), QPoint(-200, -150));
    ASSERT_EQ(m_desktop.GetVirtualSize(), QSize(650, 350));
    const CxImage plain = Compose();
    ASSERT_EQ(plain.GetImageWidth(), 650);
    const EdgeRect monitors[] = {{200, 150, 500, 350}, {0, 0, 200, 150}, {550, 200, 650, 300}};
    EXPECT_TRUE(CanvasMatches(plain, [&](int x, int yTop) {
        for (const EdgeRect& m : monitors) {
            if (x >= m.left && x < m.right && yTop >= m.top && yTop < m.bottom)
                return MakeColorRef(128, 128, 128);
        }
        return MakeColorRef(0, 0, 0);
    }));
    WriteProfileInt(Setting::Wallpapers::CalendarShow, 1);
    WriteProfileInt(Setting::Wallpapers::CalendarSize, 50);
    WriteProfileInt(Setting::Wallpapers::CalendarPosX, 100);
    WriteProfileInt(Setting::Wallpapers::CalendarPosY, 100);
    EXPECT_EQ(Changed(plain, Compose()), (EdgeRect{420, 250, 500, 350}));
}

// The calendar shows the month of the program's clock (which tests replace),
// not the system's: one clock draws one calendar, a month later another.
TEST_F(CompositorObjectTest, CalendarShowsTheMonthOfTheProgramsClock)
{
    WriteProfileInt(Setting::Wallpapers::CalendarShow, 1);
    WriteProfileInt(Setting::Wallpapers::CalendarSize, 50);
    const auto clock = std::make_shared<FakeClock>(1423915200); // 2015-02-14 12:00 UTC
    const std::shared_ptr<IClock> previous = SetCurrentClock(clock);
    const CxImage february = Compose();
    const CxImage februaryAgain = Compose();
    clock->Advance(qint64(31) * 86400); // a month later
    const CxImage march = Compose();
    SetCurrentClock(previous);
    EXPECT_EQ(Changed(february, februaryAgain), EdgeRect{});
    EXPECT_FALSE(Changed(february, march) == EdgeRect{});
}

// The layout dialog's preview: its own values, no overlays, nothing written.
TEST_F(CompositorObjectTest, PreviewWritesNothingAndDrawsNoOverlay)
{
    WriteProfileInt(Setting::Wallpapers::CalendarShow, 1);
    WriteProfileInt(Setting::Wallpapers::InfoShow, 1);
    m_object.SetShowCalendar(true);
    m_object.SetShowInfo(true);
    ASSERT_TRUE(RenderWallpaperPreview(WallpaperUpdateStyleCycle, WallpaperFillCustomColor, MakeColorRef(1, 2, 3),
                                       WallpaperLayoutExtend, WallpaperPositionCenter, m_object));
    EXPECT_FALSE(m_object.IsCalendarShown());
    EXPECT_FALSE(m_object.IsInfoShown());
    EXPECT_EQ(PixelTop(m_object.GetCanvas(), 0, 0), MakeColorRef(1, 2, 3));
    EXPECT_EQ(PixelTop(m_object.GetCanvas(), 250, 100), MakeColorRef(128, 128, 128));
    EXPECT_EQ(PixelTop(m_object.GetCanvas(), 499, 199), MakeColorRef(1, 2, 3));
    EXPECT_TRUE(QDir(m_env.DataHome()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The theme list's effects through the object: with two mirrored monitors a
// negation applied after each placement leaves the first monitor's area
// negated twice (as it was) and the second's once; each application draws one
// random number per effect.
TEST_F(CompositorObjectTest, EffectsFollowEachPlacement)
{
    const QList<CWallpaperEffect> effects{{WallpaperEffectNegative, 100}, {WallpaperEffectMonochrome, 0}};
    m_object.SetEffects(&effects);
    const CxImage canvas = Compose();
    EXPECT_EQ(PixelTop(canvas, 10, 10), MakeColorRef(128, 128, 128));
    EXPECT_EQ(PixelTop(canvas, 310, 10), MakeColorRef(127, 127, 127));
    // Below the shorter right monitor no image was placed: black negated twice.
    EXPECT_EQ(PixelTop(canvas, 310, 190), MakeColorRef(0, 0, 0));
    EXPECT_EQ(m_random.DrawCount(), 4);
}

// Degenerate sizes never crash: a monitor that reported no area, and an image
// so thin that fitting it leaves no row, give fill colour where a target has
// pixels and leave the rest alone.
TEST(PlaceSourceOnCanvas, ZeroSizesAreHarmless)
{
    CSequenceRandomSource random;
    PlacementSettings settings;
    settings.layout = LayoutMirror;
    settings.fill = FillCustomColor;
    settings.customColor = kFill;
    for (int position : {PositionStretchSmart, PositionStretchFillScreen, PositionTileFlip, PositionCenter}) {
        SCOPED_TRACE(position);
        settings.position = position;
        DesktopLayout desktop;
        desktop.width = 8;
        desktop.height = 4;
        desktop.monitors = {{0, 0, 0, 0}, {0, 0, 1, 4}, {1, 0, 8, 4}};
        desktop.primary = 1;
        CxImage canvas = MakeCanvas(8, 4, kOld);
        ASSERT_TRUE(
            PlaceSourceOnCanvas(MakePlain(100, 1, MakeColorRef(9, 9, 9)), canvas, desktop, settings, random, {}));
        // The 1-column monitor cannot show a 100 x 1 image fitted to it.
        if (position == PositionStretchSmart) {
            EXPECT_EQ(PixelTop(canvas, 0, 0), kFill);
        }
    }
    // No canvas at all.
    CxImage none;
    DesktopLayout empty;
    EXPECT_FALSE(PlaceSourceOnCanvas(MakePlain(2, 2, kFill), none, empty, settings, random, {}));
}
