// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <limits>

#include <QFontInfo>

#include <gtest/gtest.h>

#include "engine/overlays/InfoText.h"
#include "platform/image/Image.h"
#include "tests/support/CanvasPixels.h"

namespace {

// Bounding box (inclusive) of the pixels that differ from a colour.
struct Box
{
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    int right = -1, bottom = -1;
    bool Found() const { return right >= 0; }
};

Box Changed(const CxImage& image, Rgb background, const EdgeRect& within)
{
    Box box;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (!(At(image, x, y) == background)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

ImageTextInfo Record(const QString& text, int cellHeight)
{
    ImageTextInfo info;
    InitImageTextInfo(info);
    info.text = text;
    info.font.height = cellHeight;
    info.font.faceName = QStringLiteral("Arial");
    info.font.quality = AntialiasedQuality;
    info.foreground = MakeColorRef(255, 255, 255);
    return info;
}

} // namespace

TEST(InfoTextRecord, InitialValues)
{
    ImageTextInfo info;
    info.text = QStringLiteral("left over");
    info.rounding = 3;
    InitImageTextInfo(info);
    EXPECT_TRUE(info.text.isEmpty());
    EXPECT_EQ(info.font.height, -36);
    EXPECT_EQ(info.font.weight, 400);
    EXPECT_EQ(info.font.charSet, 238);
    EXPECT_EQ(info.font.quality, ProofQuality);
    EXPECT_EQ(info.font.faceName, QStringLiteral("Arial"));
    EXPECT_EQ(info.foreground, MakeColorRef(255, 255, 160));
    EXPECT_EQ(info.background, MakeColorRef(0, 80, 160));
    EXPECT_EQ(info.backgroundOpacity, 0.0f);
    EXPECT_EQ(info.smooth, 1);
    EXPECT_EQ(info.opaque, 1);
    EXPECT_EQ(info.outline, 0);
    EXPECT_EQ(info.rounding, 20);
    EXPECT_EQ(info.align, ImageTextAlignCenter);
}

// The block is the text's lines plus a margin of trunc(r x 0.29289) on each
// side, r being the rounding's share of one line's height.
TEST(InfoTextRecord, BlockHeightIsTheLinesPlusTwiceTheMargin)
{
    struct Case
    {
        const char* text;
        int cell;
        int rounding;
        bool opaque;
        int height;
    };
    constexpr Case cases[] = {
        {"sea", 21, 20, true, 23},        // r = 4, m = 1
        {"sea", 21, 20, false, 21},       // no margin without the opaque flag
        {"sea\r\nsky", 21, 20, true, 44}, // two lines: r = 4 of each line's 21
        {"sea\nsky", 21, 20, true, 46},   // a line feed alone breaks the line but counts no line: r = 8
        {"sea", 18, 20, true, 18},        // r = 3, m = 0
        {"sea", 27, 20, true, 29},        // r = 5, m = 1
        {"sea", 40, 50, true, 50},        // r = 20, m = 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << ", cell " << c.cell << ", rounding " << c.rounding);
        ImageTextInfo info = Record(QString::fromUtf8(c.text), c.cell);
        info.rounding = std::uint8_t(c.rounding);
        info.opaque = c.opaque ? 1 : 0;
        EXPECT_EQ(MeasureTextBlockHeight(info), c.height);
    }
}

TEST(InfoTextBlock, LandsOnItsAnchorByAlignment)
{
    const Rgb grey{100, 100, 100};
    struct Case
    {
        int align;
        int x;
    };
    constexpr Case cases[] = {{ImageTextAlignLeft, 40}, {ImageTextAlignCenter, 200}, {ImageTextAlignRight, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "alignment " << c.align);
        CxImage canvas = SolidCanvas(400, 100, grey);
        ImageTextInfo info = Record(QStringLiteral("Harbour"), 21);
        info.align = c.align;
        const int y = 60, m = 1, tb = 21;
        ASSERT_EQ(DrawTextOnImage(canvas, c.x, y, info), 1);
        const Box box = Changed(canvas, grey, EdgeRect{0, 0, 400, 100});
        ASSERT_TRUE(box.Found());
        // Text rows are the block's first tb rows: y - tb - m + 1 .. y - m.
        EXPECT_GE(box.top, y - tb - m + 1);
        EXPECT_LE(box.bottom, y - m);
        EXPECT_GT(box.bottom - box.top, 10);
        if (c.align == ImageTextAlignLeft) {
            EXPECT_GE(box.left, c.x + m);
            EXPECT_LE(box.left, c.x + m + 3);
        } else if (c.align == ImageTextAlignRight) {
            EXPECT_LE(box.right, c.x - m - 1);
            EXPECT_GE(box.right, c.x - m - 4);
        } else {
            // Centred in the block, which is a third of a line wider than the
            // text on its right.
            EXPECT_NEAR((box.left + box.right) / 2, c.x, 3);
        }
    }
}

TEST(InfoTextBlock, WhiteTextBlendsFullyAndHardEdgesHaveNoGreys)
{
    const Rgb grey{100, 100, 100};
    for (int smooth = 0; smooth <= 1; ++smooth) {
        SCOPED_TRACE(::testing::Message() << "smooth " << smooth);
        CxImage canvas = SolidCanvas(300, 80, grey);
        ImageTextInfo info = Record(QStringLiteral("Mountain lake"), 30);
        info.smooth = std::uint8_t(smooth);
        ASSERT_EQ(DrawTextOnImage(canvas, 150, 60, info), 1);
        int full = 0, partial = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x) {
                const Rgb c = At(canvas, x, y);
                EXPECT_EQ(c.r, c.b);
                if (c == Rgb{255, 255, 255})
                    ++full;
                else if (!(c == grey))
                    ++partial;
            }
        EXPECT_GT(full, 20);
        if (smooth)
            EXPECT_GT(partial, 0) << "anti-aliased edges";
        else
            EXPECT_EQ(partial, 0) << "hard edges";
    }
}

TEST(InfoTextBlock, RecordIsNormalisedAndEmptyCanvasIsLeftAlone)
{
    CxImage canvas = SolidCanvas(200, 60, Rgb{});
    ImageTextInfo info = Record(QStringLiteral("x"), 20);
    info.align = 7;
    info.rounding = 80;
    info.backgroundOpacity = 2.0f;
    EXPECT_EQ(DrawTextOnImage(canvas, 100, 40, info), 1);
    EXPECT_EQ(info.align, ImageTextAlignCenter);
    EXPECT_EQ(info.rounding, 10);
    EXPECT_EQ(info.backgroundOpacity, 0.0f);

    CxImage empty;
    ImageTextInfo other = Record(QStringLiteral("x"), 20);
    EXPECT_EQ(DrawTextOnImage(empty, 0, 0, other), 0);
}

TEST(InfoTextBlock, VeryLongTextAndFaceNameAreCut)
{
    CxImage canvas = SolidCanvas(200, 60, Rgb{});
    ImageTextInfo info = Record(QString(6000, u'W'), 12);
    info.font.faceName = QString(80, u'A');
    EXPECT_EQ(DrawTextOnImage(canvas, 0, 40, info), 1);
    EXPECT_TRUE(Changed(canvas, Rgb{}, EdgeRect{0, 0, 200, 60}).Found());
}

// ---------------------------------------------------------------------------
// The overlay on a monitor

namespace {

// Rows of a column far from the text that hold the bar colour blend.
struct RowSpan
{
    int first = -1, last = -1;
};
RowSpan BarRows(const CxImage& canvas, int column, Rgb background)
{
    RowSpan span;
    for (int y = 0; y < canvas.GetImageHeight(); ++y)
        if (!(At(canvas, column, y) == background)) {
            if (span.first < 0)
                span.first = y;
            span.last = y;
        }
    return span;
}

} // namespace

TEST(InfoTextOverlay, BarRowsFollowTheFontSizeAndPosition)
{
    const Rgb grey{120, 120, 120};
    struct Case
    {
        float size;
        float position;
        int first, last; // bar rows from the top
    };
    // 1080 rows: font 18 (27 at 150 %), block 18 (29), bar overhang 10.
    constexpr Case cases[] = {
        {1.0f, 0.1f, 95, 132},   // y = 124
        {1.5f, 0.1f, 94, 142},   // y = 134
        {1.0f, 0.0f, 0, 26},     // y = 18: rows -11..26, cut at the top
        {1.0f, 1.0f, 1051, 1078} // y = 1080: the last row never belongs to the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size << ", position " << c.position);
        CxImage canvas = SolidCanvas(400, 1080, grey);
        DrawInfoText(EdgeRect{0, 0, 400, 1080}, QStringLiteral("Lake"), canvas, QStringLiteral("Arial"), c.size,
                     ImageTextAlignCenter, true, 1.0f, MakeColorRef(10, 20, 30), c.position);
        const RowSpan span = BarRows(canvas, 0, grey);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
        EXPECT_EQ(At(canvas, 399, c.first), (Rgb{10, 20, 30})) << "opacity 100 % covers in the bar colour";
    }
}

TEST(InfoTextOverlay, BarOpacityBlendsAndZeroOrHiddenLeavesItOut)
{
    const Rgb grey{120, 120, 120};
    struct Case
    {
        bool shown;
        float opacity;
        Rgb expected;
    };
    constexpr Case cases[] = {
        {true, 0.25f, {(200 * 64 + 120 * 192) >> 8, (0 * 64 + 120 * 192) >> 8, 120}},
        {true, 0.0f, {120, 120, 120}},
        {false, 1.0f, {120, 120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shown " << c.shown << ", opacity " << c.opacity);
        CxImage canvas = SolidCanvas(400, 1080, grey);
        DrawInfoText(EdgeRect{0, 0, 400, 1080}, QStringLiteral("Lake"), canvas, QStringLiteral("Arial"), 1.0f,
                     ImageTextAlignCenter, c.shown, c.opacity, MakeColorRef(200, 0, 120), 0.1f);
        EXPECT_EQ(At(canvas, 2, 110), c.expected);
        // The outline and the text are drawn either way.
        EXPECT_TRUE(Changed(canvas, c.expected, EdgeRect{150, 100, 250, 124}).Found());
    }
}

TEST(InfoTextOverlay, TextAndOutlineAreCentredOnTheMonitor)
{
    const Rgb grey{120, 120, 120};
    CxImage canvas = SolidCanvas(1000, 600, grey);
    const EdgeRect monitor{200, 0, 800, 600};
    DrawInfoText(monitor, QStringLiteral("Autumn forest"), canvas, QStringLiteral("Arial"), 3.0f, ImageTextAlignCenter,
                 false, 0.0f, 0, 0.5f);
    const Box box = Changed(canvas, grey, EdgeRect{0, 0, 1000, 600});
    ASSERT_TRUE(box.Found());
    EXPECT_NEAR((box.left + box.right) / 2, 500, 4);
    bool white = false, black = false;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            white = white || At(canvas, x, y) == Rgb{255, 255, 255};
            black = black || At(canvas, x, y) == Rgb{0, 0, 0};
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(black) << "one-pixel black outline";
}

// With monitors stacked one above the other, the text of the lower monitor is
// placed and sized within that monitor and nothing reaches the upper one.
TEST(InfoTextOverlay, StaysOnItsMonitorWhenMonitorsAreStacked)
{
    const Rgb grey{120, 120, 120};
    const EdgeRect upper{0, 0, 800, 600};
    const EdgeRect lower{0, 600, 800, 1200};
    {
        CxImage canvas = SolidCanvas(800, 1200, grey);
        DrawInfoText(lower, QStringLiteral("Dunes"), canvas, QStringLiteral("Arial"), 1.0f, ImageTextAlignLeft, true,
                     1.0f, MakeColorRef(0, 0, 255), 0.1f);
        EXPECT_FALSE(Changed(canvas, grey, upper).Found());
        // 600 rows: font 10, block 10, overhang 5, y = 69: bar rows 53..72 of
        // the monitor.
        const RowSpan span = BarRows(canvas, 799, grey);
        EXPECT_EQ(span.first, 653);
        EXPECT_EQ(span.last, 672);
        const Box box = Changed(canvas, Rgb{0, 0, 255}, EdgeRect{0, 653, 800, 673});
        ASSERT_TRUE(box.Found());
        EXPECT_GE(box.left, 9);
        EXPECT_LE(box.left, 13);
    }
    {
        // At the bottom of the upper monitor nothing spills onto the lower one.
        CxImage canvas = SolidCanvas(800, 1200, grey);
        DrawInfoText(upper, QStringLiteral("Dunes gypsy"), canvas, QStringLiteral("Arial"), 4.0f, ImageTextAlignRight,
                     true, 0.5f, MakeColorRef(0, 0, 255), 1.0f);
        EXPECT_FALSE(Changed(canvas, grey, lower).Found());
        EXPECT_TRUE(Changed(canvas, grey, upper).Found());
    }
}

TEST(InfoTextOverlay, MonitorRightOfAnotherKeepsItsTextAndBar)
{
    const Rgb grey{120, 120, 120};
    CxImage canvas = SolidCanvas(1600, 400, grey);
    const EdgeRect right{800, 0, 1600, 400};
    DrawInfoText(right, QStringLiteral("A very long name of a picture that does not fit at all on one monitor"), canvas,
                 QStringLiteral("Arial"), 6.0f, ImageTextAlignRight, true, 0.5f, 0, 0.5f);
    EXPECT_FALSE(Changed(canvas, grey, EdgeRect{0, 0, 800, 400}).Found());
    EXPECT_TRUE(Changed(canvas, grey, right).Found());
}

// A font far larger than the monitor (size 10000 %) and a long line draw only
// what lands on the monitor.
TEST(InfoTextOverlay, HugeFontIsCutToTheMonitor)
{
    const Rgb grey{120, 120, 120};
    for (float size : {100.0f, 100000.0f}) {
        SCOPED_TRACE(::testing::Message() << "size " << size);
        CxImage canvas = SolidCanvas(900, 300, grey);
        const EdgeRect monitor{300, 0, 600, 300};
        DrawInfoText(monitor, QString(300, u'W'), canvas, QStringLiteral("Arial"), size, ImageTextAlignCenter, false,
                     0.0f, 0, 0.5f);
        EXPECT_FALSE(Changed(canvas, grey, EdgeRect{0, 0, 300, 300}).Found());
        EXPECT_FALSE(Changed(canvas, grey, EdgeRect{600, 0, 900, 300}).Found());
    }
}

// A positive height is the cell height (ascent + descent), a negative one the
// em size; Arial resolves to its metric twin.
TEST(InfoTextFont, HeightsConvertAsWindowsMapsThem)
{
    struct Case
    {
        const char* face;
        int height;
        int pixelSize;
        int lineHeight; // 0: from the font
    };
    constexpr Case cases[] = {
        {"Arial", 21, 19, 21}, // Liberation Sans: cell = 2288/2048 em
        {"Arial", 18, 16, 18},
        {"Times New Roman", 27, 24, 27}, // Liberation Serif: cell = 2268/2048 em
        {"Arial", -36, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.face << " " << c.height);
        WindowsFont wf;
        wf.faceName = QString::fromUtf8(c.face);
        wf.height = c.height;
        const ResolvedFont font = ResolveWindowsFont(wf);
        EXPECT_EQ(font.font.pixelSize(), c.pixelSize);
        if (c.lineHeight) {
            EXPECT_EQ(font.lineHeight, c.lineHeight);
        }
        EXPECT_GT(font.ascent, font.lineHeight / 2);
        EXPECT_LT(font.ascent, font.lineHeight);
        EXPECT_TRUE(QFontInfo(font.font).family().startsWith(QStringLiteral("Liberation")));
    }
}
