// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/compose/ComposeWallpaper.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/common/RandomSource.h"
#include "engine/desktop/DesktopInfo.h"

using namespace WallpaperCompose;

namespace {

// One row's worth of the fill colour, copied into spans of the canvas.
class FillRow
{
  public:
    FillRow(ColorRef color, int width) : m_bytes(std::size_t(std::max(width, 0)) * 3)
    {
        for (std::size_t i = 0; i < m_bytes.size(); i += 3) {
            m_bytes[i] = std::uint8_t(ColorRefBlue(color));
            m_bytes[i + 1] = std::uint8_t(ColorRefGreen(color));
            m_bytes[i + 2] = std::uint8_t(ColorRefRed(color));
        }
    }
    void Put(std::uint8_t* row, int from, int to) const
    {
        if (to > from)
            std::memcpy(row + std::size_t(from) * 3, m_bytes.data(), std::size_t(to - from) * 3);
    }

  private:
    std::vector<std::uint8_t> m_bytes;
};

// The target clipped to the canvas.
struct Span
{
    int x0, x1, y0, y1; // columns x0..x1-1 and rows y0..y1-1, rows from the top
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Span ClipToCanvas(const EdgeRect& target, int width, int height)
{
    return {std::max(target.left, 0), std::min(target.right, width), std::max(target.top, 0),
            std::min(target.bottom, height)};
}

// Writes the image with its left column at canvas column imageLeft and its
// bottom row at canvas row imageBottom (counted from the canvas's bottom); the
// rest of the span takes the fill colour.
void PutPlacedImage(const CxImage& image, CxImage& canvas, const Span& span, int imageLeft, int imageBottom,
                    const FillRow& fill)
{
    const int w = image.GetImageWidth();
    const int h = image.GetImageHeight();
    const int canvasHeight = canvas.GetImageHeight();
    const int copyFrom = std::clamp(imageLeft, span.x0, span.x1);
    const int copyTo = std::clamp(imageLeft + w, copyFrom, span.x1);
    for (int y = span.y0; y < span.y1; ++y) {
        const int canvasRow = canvasHeight - 1 - y;
        std::uint8_t* row = canvas.GetRowBits(canvasRow);
        const int imageRow = canvasRow - imageBottom;
        if (imageRow < 0 || imageRow >= h || copyTo <= copyFrom) {
            fill.Put(row, span.x0, span.x1);
            continue;
        }
        fill.Put(row, span.x0, copyFrom);
        std::memcpy(row + std::size_t(copyFrom) * 3, image.GetRowBits(imageRow) + std::size_t(copyFrom - imageLeft) * 3,
                    std::size_t(copyTo - copyFrom) * 3);
        fill.Put(row, copyTo, span.x1);
    }
}

// Tiles anchored at the canvas's top-left corner; TileFlip mirrors every odd
// tile column left-right and the tile rows whose distance from the last whole
// tile row is odd top-bottom.
void PutTiles(const CxImage& image, CxImage& canvas, const Span& span, bool flip)
{
    const int w = image.GetImageWidth();
    const int h = image.GetImageHeight();
    const int canvasHeight = canvas.GetImageHeight();
    const int wholeRows = canvasHeight / h;
    for (int y = span.y0; y < span.y1; ++y) {
        const int tileRow = y / h;
        int imageRowFromTop = y % h;
        if (flip && (wholeRows - tileRow) % 2 != 0)
            imageRowFromTop = h - 1 - imageRowFromTop;
        const std::uint8_t* source = image.GetRowBits(h - 1 - imageRowFromTop);
        std::uint8_t* row = canvas.GetRowBits(canvasHeight - 1 - y);
        for (int x = span.x0; x < span.x1;) {
            const int tileColumn = x / w;
            const int column = x % w;
            const int run = std::min(w - column, span.x1 - x);
            std::uint8_t* out = row + std::size_t(x) * 3;
            if (flip && tileColumn % 2 != 0) {
                for (int k = 0; k < run; ++k) {
                    const std::uint8_t* in = source + std::size_t(w - 1 - (column + k)) * 3;
                    std::uint8_t* pixel = out + std::size_t(k) * 3;
                    pixel[0] = in[0];
                    pixel[1] = in[1];
                    pixel[2] = in[2];
                }
            } else {
                std::memcpy(out, source + std::size_t(column) * 3, std::size_t(run) * 3);
            }
            x += run;
        }
    }
}

} // namespace

DesktopLayout MakeDesktopLayout(const CDesktopInfo& table, int canvasWidth, int canvasHeight)
{
    DesktopLayout layout;
    layout.width = canvasWidth;
    layout.height = canvasHeight;
    for (const CMonitorInfo& monitor : table.GetMonitors()) {
        const EdgeRect r = table.GetMonitorRectRelative(monitor.GetMonitorRect());
        if (layout.primary < 0 && monitor.IsPrimary())
            layout.primary = int(layout.monitors.size());
        layout.monitors.append(EdgeRect{r.left, r.top, r.right, r.bottom});
    }
    return layout;
}

bool PrepareCanvas(CxImage& canvas, int width, int height, bool clearToBlack)
{
    if (width <= 0 || height <= 0)
        return false;
    if (canvas.IsImageValid() && canvas.GetImageWidth() == width && canvas.GetImageHeight() == height) {
        if (clearToBlack)
            FillImage(canvas, 0);
        return true;
    }
    // Made black without writing it: the canvas takes memory only as the
    // placement writes it, after the photo has been shrunk.
    canvas.Destroy();
    return canvas.CreateBlack(width, height);
}

void FillImage(CxImage& image, ColorRef color)
{
    if (!image.IsImageValid())
        return;
    const FillRow fill(color, image.GetImageWidth());
    for (int y = 0; y < image.GetImageHeight(); ++y)
        fill.Put(image.GetRowBits(y), 0, image.GetImageWidth());
}

QList<EdgeRect> ComposeTargetRects(const DesktopLayout& desktop, const PlacementSettings& settings)
{
    const EdgeRect whole{0, 0, desktop.width, desktop.height};
    if (settings.style == StyleCollage || settings.layout != LayoutMirror || desktop.monitors.isEmpty())
        return {whole};
    return desktop.monitors;
}

EdgeRect PlacementSize(const EdgeRect& target, int sourceWidth, int sourceHeight, int position)
{
    switch (position) {
    case PositionStretchFillScreen:
        return {0, 0, target.Width(), target.Height()};
    case PositionTileIdentical:
    case PositionTileFlip:
    case PositionCenter:
        return {0, 0, sourceWidth, sourceHeight};
    default: {
        if (sourceWidth <= 0 || sourceHeight <= 0)
            return {};
        EdgeRect out;
        FitRectKeepAspect(out, target, EdgeRect{0, 0, sourceWidth, sourceHeight});
        return {0, 0, out.Width(), out.Height()};
    }
    }
}

// Center and StretchFillScreen: the image's left column trunc((wT - w) / 2)
// columns right of the target's left edge and its bottom row trunc((hT - h) /
// 2) rows above the target's bottom row; a negative margin crops the image,
// the smaller half at the left and bottom.
//
// StretchSmart in the Extend layout: the image, fitted to the whole canvas, is
// centred on the primary monitor; one wider than that monitor starts at its
// left edge, or ends at its right edge when it would leave the canvas. Either
// way the image stays inside the canvas, so arrangements with monitors left of
// or above the primary one are served as well. In the Mirror layout it is
// centred in its target like Center.
void DrawImageInRect(const CxImage& image, CxImage& canvas, const EdgeRect& target, int position, int layout,
                     ColorRef fill, const EdgeRect* primaryMonitor)
{
    if (position < PositionStretchSmart || position > PositionCenter || !canvas.IsImageValid())
        return;
    if (position == PositionStretchSmart && !primaryMonitor)
        return;
    const int canvasWidth = canvas.GetImageWidth();
    const int canvasHeight = canvas.GetImageHeight();
    const Span span = ClipToCanvas(target, canvasWidth, canvasHeight);
    if (span.Empty())
        return;
    const FillRow fillRow(fill, canvasWidth);
    const int w = image.IsImageValid() ? image.GetImageWidth() : 0;
    const int h = image.IsImageValid() ? image.GetImageHeight() : 0;

    if (position == PositionTileIdentical || position == PositionTileFlip) {
        if (w == 0) {
            PutPlacedImage(image, canvas, span, 0, 0, fillRow);
            return;
        }
        PutTiles(image, canvas, span, position == PositionTileFlip);
        return;
    }

    int imageLeft = target.left + (target.Width() - w) / 2;
    int imageBottom = (canvasHeight - target.bottom) + (target.Height() - h) / 2;
    if (position == PositionStretchSmart && layout != LayoutMirror) {
        const EdgeRect& p = *primaryMonitor;
        if (w > p.Width())
            imageLeft = p.left + w > canvasWidth ? p.right - w : p.left;
        else
            imageLeft = p.left + (p.Width() - w) / 2;
        imageBottom = (canvasHeight - p.bottom) + (p.Height() - h) / 2;
        if (w <= canvasWidth)
            imageLeft = std::clamp(imageLeft, 0, canvasWidth - w);
        if (h <= canvasHeight)
            imageBottom = std::clamp(imageBottom, 0, canvasHeight - h);
    }
    PutPlacedImage(image, canvas, span, imageLeft, imageBottom, fillRow);
}

namespace {

// The Collage photo's size on the target for a picture of the given size.
QSize CollagePhotoSize(const EdgeRect& target, QSize picture)
{
    const float aspect = float(picture.width()) / float(picture.height());
    const int ph = int(double(target.Height()) * double(0.3f));
    const int pw = int(float(ph) * aspect);
    return {pw, ph};
}

} // namespace

QSize SmallestSourceSize(const DesktopLayout& desktop, const PlacementSettings& settings, QSize fullSize)
{
    if (fullSize.isEmpty() || desktop.width <= 0 || desktop.height <= 0)
        return {};
    const QList<EdgeRect> targets = ComposeTargetRects(desktop, settings);
    if (settings.style == StyleCollage)
        return CollagePhotoSize(targets.front(), fullSize);
    if (settings.position == PositionTileIdentical || settings.position == PositionTileFlip ||
        settings.position == PositionCenter)
        return {};
    QSize needed(0, 0);
    for (const EdgeRect& target : targets) {
        const EdgeRect size = PlacementSize(target, fullSize.width(), fullSize.height(), settings.position);
        needed = needed.expandedTo(QSize(size.Width(), size.Height()));
    }
    return needed;
}

bool PlaceSourceOnCanvas(const CxImage& source, CxImage& canvas, const DesktopLayout& desktop,
                         const PlacementSettings& settings, IRandomSource& random,
                         const std::function<void(CxImage&)>& applyEffects, ComposeStageTimes* times)
{
    return PlaceSourceOnCanvas(CxImage(source), canvas, desktop, settings, random, applyEffects, times);
}

bool PlaceSourceOnCanvas(CxImage&& source, CxImage& canvas, const DesktopLayout& desktop,
                         const PlacementSettings& settings, IRandomSource& random,
                         const std::function<void(CxImage&)>& applyEffects, ComposeStageTimes* times)
{
    if (!source.IsImageValid() || !canvas.IsImageValid() || desktop.width <= 0 || desktop.height <= 0)
        return false;
    // The source as decoded (possibly reduced) and the picture's own size.
    const int w0 = source.GetImageWidth();
    const int h0 = source.GetImageHeight();
    const QSize full = settings.fullSize.isEmpty() ? QSize(w0, h0) : settings.fullSize;
    const auto runEffects = [&] {
        ComposeStageTimer timer(times ? &times->effects : nullptr);
        if (applyEffects)
            applyEffects(canvas);
    };
    const QList<EdgeRect> targets = ComposeTargetRects(desktop, settings);

    if (settings.style == StyleCollage) {
        const EdgeRect& target = targets.front();
        {
            ComposeStageTimer timer(times ? &times->place : nullptr);
            const QSize photoSize = CollagePhotoSize(target, full);
            const int pw = photoSize.width();
            const int ph = photoSize.height();
            // A canvas too small for a photo of at least one pixel gets none.
            if (pw >= 1 && ph >= 1) {
                CxImage photo;
                if (MakeFramedPhoto(photo, source, pw, ph, [&random] { return random.Next(); })) {
                    const int x = random.Next() % target.Width() - pw / 2;
                    const int y = random.Next() % target.Height() - ph / 2;
                    BlendImageAt(photo, canvas, x, y);
                }
            }
            source.Destroy();
        }
        runEffects();
        return true;
    }

    QList<EdgeRect> sizes;
    for (const EdgeRect& target : targets)
        sizes.append(PlacementSize(target, full.width(), full.height(), settings.position));
    // The average colour is the source's as loaded, before any resampling.
    const ColorRef average = settings.fill == FillGlobalTint ? ComputeAverageColor(source) : 0;
    // When every target takes the same size (one target, or monitors alike),
    // the source itself is resampled once; otherwise each size is resampled
    // from the source into an image of its own.
    const bool oneSize =
        std::all_of(sizes.cbegin(), sizes.cend(), [&](const EdgeRect& s) { return s == sizes.front(); });
    CxImage resampled;
    EdgeRect resampledSize{0, 0, -1, -1};
    for (qsizetype k = 0; k < targets.size(); ++k) {
        {
            ComposeStageTimer timer(times ? &times->place : nullptr);
            const EdgeRect& size = sizes[k];
            const CxImage* placed = &source;
            if (size.Width() != w0 || size.Height() != h0) {
                if (!(size == resampledSize)) {
                    const bool sized = size.Width() > 0 && size.Height() > 0;
                    if (oneSize) {
                        if (!sized || !source.ResampleImage(size.Width(), size.Height(), 0))
                            source.Destroy();
                    } else if (!sized || !source.ResampleImageInto(resampled, size.Width(), size.Height(), 0)) {
                        resampled.Destroy();
                    }
                    resampledSize = size;
                }
                placed = oneSize ? &source : &resampled;
            }
            ColorRef fill = 0;
            switch (settings.fill) {
            case FillGlobalTint:
                fill = average;
                break;
            case FillCustomColor:
                fill = settings.customColor;
                break;
            case FillRandomColor: {
                const int r = random.Next() % 256;
                const int g = random.Next() % 256;
                const int b = random.Next() % 256;
                fill = MakeColorRef(r, g, b);
                break;
            }
            default:
                break; // black
            }
            DrawImageInRect(*placed, canvas, targets[k], settings.position, settings.layout, fill,
                            desktop.PrimaryMonitor());
            // After the last placement only the canvas is needed.
            if (k + 1 == targets.size()) {
                source.Destroy();
                resampled.Destroy();
            }
        }
        runEffects();
    }
    return true;
}

QString ExpandInfoTextVariables(const QString& text, const QString& sourcePath)
{
    QString result = text;
    const qsizetype slash = sourcePath.lastIndexOf(QLatin1Char('/'));
    const QString fileName = sourcePath.mid(slash + 1);
    const QLatin1String noExtension("$FILENAME_NOEXTENSION");
    if (result.contains(noExtension)) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        result.replace(noExtension, dot < 0 ? fileName : fileName.left(dot));
    }
    const QLatin1String withExtension("$FILENAME_EXTENSION");
    if (result.contains(withExtension))
        result.replace(withExtension, fileName);
    const QLatin1String folderPath("$FOLDER_PATH");
    if (result.contains(folderPath)) {
        QString folder = slash < 0 ? QString() : sourcePath.left(slash);
        while (folder.startsWith(QLatin1Char('/')))
            folder.remove(0, 1);
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        result.replace(folderPath, folder + QLatin1Char('/'));
    }
    return result;
}

std::int64_t ComposeStageTimer::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
