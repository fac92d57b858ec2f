// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/overlays/InfoText.h"

#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

constexpr int MaxTextLength = 4095;
constexpr int MaxFaceNameLength = 31;
// The margin of a block is this share of its corner radius (the part of a
// rounded corner's square outside the circle).
constexpr float MarginPerRadius = 0.29289f;
// Font height per monitor height at size 100 % (the single-precision value of
// 1/60), and the bar's overhang per monitor height (of 1/108).
constexpr float FontHeightPerHeight = 0.01666666753590107f;
constexpr float BarOverhangPerHeight = 0.009259259328246117f;

// The lines as the text drawing breaks them: at CR LF, CR or LF.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    lines.append(current);
    return lines;
}

// The number of lines the margins are computed from: one more than the
// carriage returns of the text.
int MarginLineCount(const QString& text)
{
    return 1 + int(text.count(u'\r'));
}

struct MeasuredText
{
    ResolvedFont font;
    QStringList lines;
    QList<int> lineWidths;
    int width = 0;  // widest line
    int height = 0; // all lines
};

MeasuredText MeasureText(const ImageTextInfo& info)
{
    MeasuredText m;
    m.font = ResolveWindowsFont(info.font);
    m.lines = SplitLines(info.text.left(MaxTextLength));
    const QFontMetrics metrics(m.font.font);
    for (const QString& line : m.lines) {
        const int w = metrics.horizontalAdvance(line);
        m.lineWidths.append(w);
        m.width = std::max(m.width, w);
    }
    m.height = int(m.lines.size()) * m.font.lineHeight;
    return m;
}

// The margin around a block of height tb with the record's rounding.
int BlockMargin(int tb, int lines, int rounding)
{
    const int radius = (tb / lines) * rounding / 100;
    return int(float(radius) * MarginPerRadius);
}

// A text block: white anti-aliased text on black at the top left of a
// (tw + 2m) x (tb + 2m) mask; the weights read its blue channel. Only the
// window of the mask that can reach the visible area is rasterised, so that a
// huge font or a very long line costs no more than the canvas it lands on.
struct TextBlock
{
    MeasuredText text;
    int tw = 0;     // text rectangle width, with the italic and margin widening
    int width = 0;  // tw + 2m
    int height = 0; // tb + 2m
    int margin = 0;
    int align = ImageTextAlignCenter;
    bool smooth = true;
    bool antialiased = true;
    QImage window; // the rasterised part of the mask
    QPoint origin; // mask coordinates of the window's top-left pixel
};

void NormaliseRecord(ImageTextInfo& info)
{
    if (info.align < ImageTextAlignLeft || info.align > ImageTextAlignRight)
        info.align = ImageTextAlignCenter;
    if (info.rounding > 50)
        info.rounding = 10;
    if (info.backgroundOpacity > 1.0f || info.backgroundOpacity < 0.0f)
        info.backgroundOpacity = 0.0f;
}

TextBlock LayOutBlock(const ImageTextInfo& info)
{
    TextBlock block;
    block.text = MeasureText(info);
    const int lines = MarginLineCount(info.text.left(MaxTextLength));
    int tw = block.text.width;
    const int tb = block.text.height;
    if (info.font.italic)
        tw += (tb / 2) / lines;
    int m = 0;
    if (info.opaque) {
        m = BlockMargin(tb, lines, info.rounding);
        tw += (tb / lines) / 3;
    }
    block.tw = tw;
    block.width = tw + 2 * m;
    block.height = tb + 2 * m;
    block.margin = m;
    block.align = info.align;
    block.smooth = info.smooth != 0;
    block.antialiased = info.font.quality != NonAntialiasedQuality;
    return block;
}

// The canvas position of mask pixel (0, 0) for the anchor (x, y): the mask's
// lower row lies on canvas row y + m (from the top) and its left column on
// x0 + m, with x0 the anchor moved by the alignment and kept inside the clip
// rectangle's left edge.
QPoint MaskPlace(const TextBlock& block, int x, int y, const EdgeRect& clip)
{
    int x0 = x;
    if (block.align == ImageTextAlignCenter)
        x0 = x - block.width / 2;
    else if (block.align == ImageTextAlignRight)
        x0 = x - block.width;
    if (x0 < clip.left)
        x0 = clip.left;
    return QPoint(x0 + block.margin, y + block.margin - block.height + 1);
}

// Rasterises the part of the mask that lands inside the clip rectangle for
// any of the anchors. False when that part cannot be allocated.
bool RasteriseBlock(TextBlock& block, const QList<QPoint>& anchors, const EdgeRect& clip)
{
    const QRect mask(0, 0, block.width, block.height);
    QRect needed;
    for (const QPoint& anchor : anchors) {
        const QPoint at = MaskPlace(block, anchor.x(), anchor.y(), clip);
        const QRect visible(clip.left - at.x(), clip.top - at.y(), clip.right - clip.left, clip.bottom - clip.top);
        needed = needed.united(visible.intersected(mask));
    }
    block.origin = needed.topLeft();
    block.window = QImage();
    if (needed.isEmpty())
        return true;
    block.window = QImage(needed.size(), QImage::Format_RGB32);
    if (block.window.isNull())
        return false;
    block.window.fill(Qt::black);

    QPainter painter(&block.window);
    painter.setRenderHint(QPainter::TextAntialiasing, block.antialiased);
    painter.translate(-needed.left(), -needed.top());
    painter.setFont(block.text.font.font);
    painter.setPen(Qt::white);
    for (qsizetype i = 0; i < block.text.lines.size(); ++i) {
        const int lw = block.text.lineWidths[i];
        int x = 0;
        if (block.align == ImageTextAlignCenter)
            x = (block.tw - lw) / 2;
        else if (block.align == ImageTextAlignRight)
            x = block.tw - lw;
        painter.drawText(QPoint(x, int(i) * block.text.font.lineHeight + block.text.font.ascent), block.text.lines[i]);
    }
    painter.end();

    if (!block.smooth) {
        // Hard edges: the grey of the negated mask above 128 is background,
        // the rest full text.
        for (int y = 0; y < block.window.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(block.window.scanLine(y));
            for (int x = 0; x < block.window.width(); ++x) {
                const int grey =
                    (306 * (255 - qRed(row[x])) + 601 * (255 - qGreen(row[x])) + 117 * (255 - qBlue(row[x]))) >> 10;
                row[x] = grey > 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
        }
    }
    return true;
}

// Blends the block onto the canvas for the anchor (x, y). Each text pixel of
// weight a (1 for background, 0 for full text) becomes
// trunc(a x (old - fg) + fg) per channel.
void BlendBlock(CxImage& canvas, const TextBlock& block, int x, int y, ColorRef foreground, const EdgeRect& clip)
{
    const QPoint at = MaskPlace(block, x, y, clip) + block.origin;
    const int fg[3] = {ColorRefBlue(foreground), ColorRefGreen(foreground), ColorRefRed(foreground)};
    const int H = canvas.GetImageHeight();
    for (int j = 0; j < block.window.height(); ++j) {
        const int cy = at.y() + j;
        if (cy < clip.top || cy >= clip.bottom)
            continue;
        const auto* maskRow = reinterpret_cast<const QRgb*>(block.window.constScanLine(j));
        std::uint8_t* row = canvas.GetRowBits(H - 1 - cy);
        for (int i = 0; i < block.window.width(); ++i) {
            const int b = 255 - qBlue(maskRow[i]); // the negated mask: text dark on white
            if (b == 255)
                continue;
            const int cx = at.x() + i;
            if (cx < clip.left || cx >= clip.right)
                continue;
            const float a = float(b) / 255.0f;
            std::uint8_t* p = row + std::size_t(cx) * 3;
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = std::uint8_t(int(a * float(int(p[ch]) - fg[ch]) + float(fg[ch])));
        }
    }
}

EdgeRect CanvasRect(const CxImage& canvas)
{
    return EdgeRect{0, 0, canvas.GetImageWidth(), canvas.GetImageHeight()};
}

EdgeRect Intersect(const EdgeRect& a, const EdgeRect& b)
{
    EdgeRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Blends the bar colour over whole rows of the canvas between the columns of
// the rectangle (the kit's blend: (colour x a + old x (256 - a)) >> 8 with
// a = trunc(weight x 256)).
void BlendBarRows(CxImage& canvas, const EdgeRect& area, ColorRef color, float weight)
{
    const int a = int(std::clamp(weight, 0.0f, 1.0f) * 256.0f);
    const int c[3] = {ColorRefBlue(color), ColorRefGreen(color), ColorRefRed(color)};
    const int H = canvas.GetImageHeight();
    for (int cy = area.top; cy < area.bottom; ++cy) {
        std::uint8_t* row = canvas.GetRowBits(H - 1 - cy);
        for (int cx = area.left; cx < area.right; ++cx) {
            std::uint8_t* p = row + std::size_t(cx) * 3;
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = std::uint8_t((c[ch] * a + int(p[ch]) * (256 - a)) >> 8);
        }
    }
}

} // namespace

void InitImageTextInfo(ImageTextInfo& info)
{
    info = ImageTextInfo{};
    info.font = WindowsFont{};
    info.font.height = -36;
    info.font.weight = FontWeightNormal;
    info.font.charSet = EastEuropeCharSet;
    info.font.quality = ProofQuality;
    info.font.faceName = QStringLiteral("Arial");
    info.foreground = MakeColorRef(255, 255, 160);
    info.background = MakeColorRef(0, 80, 160);
    info.backgroundOpacity = 0.0f;
    info.smooth = 1;
    info.opaque = 1;
    info.outline = 0;
    info.rounding = 20;
    info.align = ImageTextAlignCenter;
}

int MeasureTextBlockHeight(const ImageTextInfo& info)
{
    const MeasuredText text = MeasureText(info);
    const int lines = MarginLineCount(info.text.left(MaxTextLength));
    const int c = info.opaque ? BlockMargin(text.height, lines, info.rounding) : 0;
    return text.height + 2 * c;
}

int DrawTextOnImage(CxImage& canvas, int x, int y, ImageTextInfo& info, const EdgeRect* clip)
{
    if (!canvas.IsImageValid())
        return 0;
    NormaliseRecord(info);
    const EdgeRect area = clip ? Intersect(*clip, CanvasRect(canvas)) : CanvasRect(canvas);
    TextBlock block = LayOutBlock(info);
    if (!RasteriseBlock(block, {QPoint(x, y)}, area))
        return 0;
    BlendBlock(canvas, block, x, y, info.foreground, area);
    return 1;
}

void DrawInfoText(const EdgeRect& monitor, const QString& text, CxImage& canvas, const QString& fontName, float size,
                  int align, bool barShown, float barOpacity, ColorRef barColor, float position)
{
    if (!canvas.IsImageValid())
        return;
    // Sizes and the vertical place are measured within the chosen monitor, so
    // that the text stays on it whatever the monitors above or below it.
    const int H = monitor.Height();

    ImageTextInfo info;
    InitImageTextInfo(info);
    info.text = text.left(MaxTextLength);
    info.foreground = MakeColorRef(255, 255, 255);
    info.background = MakeColorRef(0, 0, 0);
    info.font.faceName = fontName.left(MaxFaceNameLength);
    info.font.height = int(float(H) * FontHeightPerHeight * size);
    info.font.charSet = DefaultCharSet;
    info.font.weight = FontWeightNormal;
    info.font.quality = AntialiasedQuality;
    info.smooth = 1;
    info.align = align;

    const int th = MeasureTextBlockHeight(info);
    // The row (from the monitor's top) on which the block's lower edge lies.
    const int y = int(float(th) + float(H - th) * position);
    const EdgeRect area = Intersect(monitor, CanvasRect(canvas));

    if (barShown) {
        // Rows counted from the monitor's bottom s + 1 to D, that is rows
        // y - th - v - 1 to y + v - 2 from its top; the monitor's last row
        // never belongs to the bar.
        const int v = int(float(H) * BarOverhangPerHeight);
        const int D = std::min(H, v + H + th - y);
        const int s = std::max(0, H - y - v);
        EdgeRect bar{monitor.left, monitor.top + (H - 1 - D), monitor.right, monitor.top + (H - 1 - s)};
        BlendBarRows(canvas, Intersect(bar, area), barColor, barOpacity);
    }

    int x = (monitor.left + monitor.right) / 2;
    if (align == ImageTextAlignLeft)
        x = monitor.left + 10;
    else if (align == ImageTextAlignRight)
        x = monitor.right - 10;

    // The black outline at the eight neighbours, then the white text: one
    // mask serves all nine.
    NormaliseRecord(info);
    const int cy = monitor.top + y;
    static constexpr int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    QList<QPoint> anchors;
    for (const auto& d : around)
        anchors.append(QPoint(x + d[0], cy + d[1]));
    anchors.append(QPoint(x, cy));
    TextBlock block = LayOutBlock(info);
    if (!RasteriseBlock(block, anchors, area))
        return;
    for (qsizetype k = 0; k < 8; ++k)
        BlendBlock(canvas, block, anchors[k].x(), anchors[k].y(), MakeColorRef(0, 0, 0), area);
    BlendBlock(canvas, block, x, cy, info.foreground, area);
}
