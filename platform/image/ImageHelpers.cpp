// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Helpers of the compositor, the effects and the previews over CxImage.
#include "platform/image/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/image/ImageCodecs.h"
#include "platform/image/ParallelRows.h"

// Helpers that measure, copy and combine CxImage pictures, plus a guess of the file type from its
// name. Pixels can be moved into a column-by-column matrix and back: AllocPixelMatrix makes it,
// ReadPixelMatrix fills it and WritePixelMatrix stores it again. Images count rows from the bottom
// while the matrix counts from the top, so both copies flip vertically. Pasting and blending share
// Clip, which cuts a block to the part lying on the target. Large loops are split over threads by
// rows.
ImageType GetImageTypeFromExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return ImageTypeUnknown;
    // The dot is kept and case is dropped, so "a.PNG" compares as ".png". A dot in a folder name
    // drags the rest of the path along and matches nothing.
    const QString ext = path.mid(dot).toLower();
    if (ext == QLatin1String(".bmp"))
        return ImageTypeBmp;
    if (ext == QLatin1String(".gif"))
        return ImageTypeGif;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return ImageTypeJpeg;
    if (ext == QLatin1String(".png"))
        return ImageTypePng;
    return ImageTypeUnknown;
}

void FitRectKeepAspect(EdgeRect& out, const EdgeRect& bounds, const EdgeRect& source)
{
    const double sw = source.Width(), sh = source.Height();
    if (sw == 0 || sh == 0) {
        // A source without area has no aspect: nothing fits.
        out = EdgeRect{bounds.left, bounds.top, bounds.left, bounds.top};
        return;
    }
    // Full width is tried first, and full height only if that comes out too tall. In bounds of 200
    // x 100, a 400 x 100 source becomes 200 x 50, while a 100 x 100 one would need 200 rows and so
    // becomes 100 x 100. The result sits at the top left of the bounds, not centred, and small
    // sources are enlarged.
    const double h = std::round(double(bounds.Width()) / sw * sh);
    if (h <= bounds.Height()) {
        out = EdgeRect{bounds.left, bounds.top, bounds.right, bounds.top + int(h)};
        return;
    }
    const double w = std::round(double(bounds.Height()) / sh * sw);
    out = EdgeRect{bounds.left, bounds.top, bounds.left + int(w), bounds.bottom};
}

ColorRef ComputeAverageColor(const CxImage& image)
{
    if (!image.IsImageValid())
        return 0;
    const int w = image.GetImageWidth(), h = image.GetImageHeight();
    // Sums in memory order: blue, green, red.
    std::array<std::uint64_t, 3> total{0, 0, 0};
    std::mutex lock;
    ParallelRows(h, 64, [&](int begin, int end) {
        std::uint64_t b = 0, g = 0, r = 0;
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* p = image.GetRowBits(y);
            std::uint32_t rb = 0, rg = 0, rr = 0; // one row: at most 2^20 x 255
            for (int x = 0; x < w; ++x, p += 3) {
                rb += p[0];
                rg += p[1];
                rr += p[2];
            }
            b += rb;
            g += rg;
            r += rr;
        }
        // Each band adds its own sums once at the end, so the threads hardly contend for the lock.
        std::lock_guard guard(lock);
        total[0] += b;
        total[1] += g;
        total[2] += r;
    });
    const std::uint64_t n = std::uint64_t(w) * std::uint64_t(h);
    // The indexes run backwards because red is stored last. The division drops the fraction.
    return MakeColorRef(int(total[2] / n), int(total[1] / n), int(total[0] / n));
}

// Makes one block of width x height cells with a pointer to each column, so that matrix[x][y]
// works. A size over the budget or a failed allocation gives back a default matrix and throws
// nothing for lack of memory.
PixelMatrix AllocPixelMatrix(int width, int height)
{
    PixelMatrix m;
    if (!ImageCodecs::SizeWithinBudget(width, height))
        return m;
    try {
        m.block.resize(std::size_t(width) * std::size_t(height));
        m.columns.resize(std::size_t(width));
    } catch (const std::bad_alloc&) {
        return PixelMatrix{};
    }
    // Column x starts at cell x * height: with a height of 100, column 3 starts at cell 300. The
    // pointers lead into the block, so resizing it later would leave them dangling.
    for (int x = 0; x < width; ++x)
        m.columns[std::size_t(x)] = m.block.data() + std::size_t(x) * std::size_t(height);
    m.width = width;
    m.height = height;
    return m;
}

namespace {
// Side of a transpose tile, in pixels.
constexpr int TransposeBlock = 32;
}

// Copies the area that the request, the image and the matrix have in common, starting at the top
// left; matrix cells outside it keep their values. The matrix must not be shared with another
// writer meanwhile.
void ReadPixelMatrix(const CxImage& image, PixelMatrix& matrix, int width, int height)
{
    const int h = image.GetImageHeight();
    const int cols = std::min({width, image.GetImageWidth(), matrix.width});
    const int rows = std::min({height, h, matrix.height});
    if (cols <= 0 || rows <= 0)
        return;
    const bool alpha = image.HasAlphaPlane();
    // A transpose: rows are split over the threads and walked in tiles, so
    // that both the image rows and the matrix columns stay in cache.
    ParallelRows((rows + TransposeBlock - 1) / TransposeBlock, 1, [&](int b0, int b1) {
        // Threads are handed whole tile rows, so no tile is split between two of them. With 70
        // rows there are 3 tile rows, and the last covers rows 64 to 69.
        const int y0 = b0 * TransposeBlock, y1 = std::min(rows, b1 * TransposeBlock);
        for (int yb = y0; yb < y1; yb += TransposeBlock) {
            const int ye = std::min(y1, yb + TransposeBlock);
            for (int xb = 0; xb < cols; xb += TransposeBlock) {
                const int xe = std::min(cols, xb + TransposeBlock);
                for (int y = yb; y < ye; ++y) {
                    // Counts from the image's full height, not from the clipped row count, so y =
                    // 0 is the top row even when fewer rows are copied.
                    const int ky = h - 1 - y;
                    const std::uint8_t* p = image.GetRowBits(ky) + std::size_t(xb) * 3;
                    const std::uint8_t* a = alpha ? image.GetAlphaRow(ky) : nullptr;
                    // Without an alpha plane the fourth byte is 0, which here does not mean
                    // transparent.
                    for (int x = xb; x < xe; ++x, p += 3)
                        matrix[x][y] = RgbQuad{p[0], p[1], p[2], a ? a[x] : std::uint8_t(0)};
                }
            }
        }
    });
}

// The reverse of ReadPixelMatrix, with the same clipping, tiles and vertical flip. Only colour is
// written: the fourth byte of a cell is ignored and an alpha plane of the image stays as it was.
void WritePixelMatrix(CxImage& image, const PixelMatrix& matrix, int width, int height)
{
    const int h = image.GetImageHeight();
    const int cols = std::min({width, image.GetImageWidth(), matrix.width});
    const int rows = std::min({height, h, matrix.height});
    if (cols <= 0 || rows <= 0)
        return;
    ParallelRows((rows + TransposeBlock - 1) / TransposeBlock, 1, [&](int b0, int b1) {
        const int y0 = b0 * TransposeBlock, y1 = std::min(rows, b1 * TransposeBlock);
        for (int yb = y0; yb < y1; yb += TransposeBlock) {
            const int ye = std::min(y1, yb + TransposeBlock);
            for (int xb = 0; xb < cols; xb += TransposeBlock) {
                const int xe = std::min(cols, xb + TransposeBlock);
                for (int y = yb; y < ye; ++y) {
                    std::uint8_t* p = image.GetRowBits(h - 1 - y) + std::size_t(xb) * 3;
                    for (int x = xb; x < xe; ++x, p += 3) {
                        const RgbQuad& q = matrix[x][y];
                        p[0] = q.rgbBlue;
                        p[1] = q.rgbGreen;
                        p[2] = q.rgbRed;
                    }
                }
            }
        }
    });
}

namespace {

// The overlap of a w x h block placed at (x, y) on a W x H image: first
// source column/row and the count, or false when nothing overlaps.
bool Clip(int x, int y, int w, int h, int W, int H, int& sx, int& sy, int& dx, int& dy, int& cw, int& ch)
{
    // A negative position skips that many source pixels and starts at the target's edge. With x =
    // -5, w = 20 and W = 10: sx = 5, dx = 0 and cw = min(15, 10) = 10.
    sx = std::max(0, -x);
    sy = std::max(0, -y);
    dx = x + sx;
    dy = y + sy;
    cw = int(std::min<std::int64_t>(std::int64_t(w) - sx, std::int64_t(W) - dx));
    ch = int(std::min<std::int64_t>(std::int64_t(h) - sy, std::int64_t(H) - dy));
    // A block wholly outside gives a zero or negative count, so callers must not use the outputs
    // after false.
    return cw > 0 && ch > 0;
}

} // namespace

// Overwrites and does not blend: colour and alpha replace what was there. BlendImageAt is the one
// that mixes.
void PasteImageWithAlpha(CxImage& target, const CxImage& source, int x, int y)
{
    int sx, sy, dx, dy, cw, ch;
    if (!target.IsImageValid() || !source.IsImageValid() ||
        !Clip(x, y, source.GetImageWidth(), source.GetImageHeight(), target.GetImageWidth(), target.GetImageHeight(),
              sx, sy, dx, dy, cw, ch))
        return;
    for (int i = 0; i < ch; ++i) {
        std::memcpy(target.GetRowBits(dy + i) + std::size_t(dx) * 3, source.GetRowBits(sy + i) + std::size_t(sx) * 3,
                    std::size_t(cw) * 3);
        // A source without alpha counts as opaque, so old transparency of the target does not show
        // through the pasted block.
        if (target.HasAlphaPlane()) {
            std::uint8_t* a = target.GetAlphaRow(dy + i) + dx;
            if (source.HasAlphaPlane())
                std::memcpy(a, source.GetAlphaRow(sy + i) + sx, std::size_t(cw));
            else
                std::memset(a, 255, std::size_t(cw));
        }
    }
}

void CopyImageRect(const EdgeRect& rect, CxImage& target, const CxImage& source, int x, int y)
{
    if (!target.IsImageValid() || !source.IsImageValid())
        return;
    // The size ignores the sign, but copying always starts at rect.left and rect.bottom and counts
    // upwards, so these must be the lower column and row numbers. The pair x, y is where that
    // corner lands in the target.
    const int w = std::abs(rect.right - rect.left), h = std::abs(rect.bottom - rect.top);
    const int sw = source.GetImageWidth(), sh = source.GetImageHeight();
    const int tw = target.GetImageWidth(), th = target.GetImageHeight();
    for (int i = 0; i < h; ++i) {
        const int srow = rect.bottom + i, trow = y + i;
        if (srow < 0 || srow >= sh || trow < 0 || trow >= th)
            continue;
        // Columns that are inside both images.
        int j0 = std::max({0, -rect.left, -x});
        // With rect.left = -10, w = 50, a source 30 wide, x = 0 and a wide target, j runs from 10
        // to 40, which copies source columns 0 to 29. Alpha is not copied.
        int j1 = int(std::min<std::int64_t>({std::int64_t(w), std::int64_t(sw) - rect.left, std::int64_t(tw) - x}));
        if (j1 <= j0)
            continue;
        std::memcpy(target.GetRowBits(trow) + std::size_t(x + j0) * 3,
                    source.GetRowBits(srow) + std::size_t(rect.left + j0) * 3, std::size_t(j1 - j0) * 3);
    }
}

// The end column and row are exclusive. The vertical lines lie inside the column range, but the
// horizontal ones lie just outside the row range: rows 10 to 20 put them at 9 and 20.
void DrawGreyFrame(CxImage& image, int firstColumn, int endColumn, int firstRow, int endRow)
{
    const RgbQuad grey = MakeRgbQuad(128, 128, 128);
    for (int row = firstRow; row < endRow; ++row) {
        image.SetImagePixel(firstColumn, row, grey);
        image.SetImagePixel(endColumn - 1, row, grey);
    }
    for (int col = firstColumn; col < endColumn; ++col) {
        image.SetImagePixel(col, endRow, grey);
        image.SetImagePixel(col, firstRow - 1, grey);
    }
}

// Builds the picture with a 16-pixel border and a thin outline, then tilts it. The source is
// resampled in place, so the caller's image changes size. On failure the photo may be left half
// built.
bool MakeFramedPhoto(CxImage& photo, CxImage& source, int pw, int ph, const std::function<int()>& random)
{
    // For random values from 0 up the angle runs from -30 to 29: 75 gives 15 - 30 = -15. Without a
    // random function it is -30.
    const int angle = (random ? random() : 0) % 60 - 30;
    if (!photo.Create(pw + 32, ph + 32))
        return false;
    photo.CreateAlphaPlane();
    photo.FloodFillImage(0, 0, MakeRgbQuad(245, 245, 245), 255, 255, 255);
    if (!source.ResampleImage(pw, ph, 0))
        return false;
    // Relies on the resampling above having made the rows exactly pw wide and ph high; the offset
    // of 16 centres them in the border.
    for (int i = 0; i < ph; ++i)
        std::memcpy(photo.GetRowBits(16 + i) + std::size_t{16} * 3, source.GetRowBits(i), std::size_t(pw) * 3);
    const int w = photo.GetImageWidth(), h = photo.GetImageHeight();
    const RgbQuad line = MakeRgbQuad(200, 200, 200);
    photo.DrawImageLine(0, w - 1, 0, 0, line);
    photo.DrawImageLine(0, w - 1, h - 1, h - 1, line);
    photo.DrawImageLine(0, 0, 0, h - 1, line);
    photo.DrawImageLine(w - 1, w - 1, 0, h - 1, line);
    // Turned last, so that border and outline tilt together with the picture.
    return photo.RotateImage(float(angle));
}

void BlendImageAt(const CxImage& photo, CxImage& canvas, int x, int y)
{
    int sx, sy, dx, dy, cw, ch;
    if (!photo.IsImageValid() || !canvas.IsImageValid() ||
        !Clip(x, y, photo.GetImageWidth(), photo.GetImageHeight(), canvas.GetImageWidth(), canvas.GetImageHeight(), sx,
              sy, dx, dy, cw, ch))
        return;
    // The kit's weight for each alpha value: trunc(alpha / 255 x 256), in
    // single precision.
    std::array<int, 256> weight{};
    // The scale ends at 256 so that the shift by 8 below is exact at both ends: alpha 255 copies
    // the photo and alpha 0 keeps the canvas. Alpha 128 gives 128, so 100 over 200 becomes 150.
    for (int a = 0; a < 256; ++a)
        weight[std::size_t(a)] = std::clamp(int((float(a) / 255.0f) * 256.0f), 0, 256);
    const bool alpha = photo.HasAlphaPlane();
    for (int i = 0; i < ch; ++i) {
        const std::uint8_t* s = photo.GetRowBits(sy + i) + std::size_t(sx) * 3;
        const std::uint8_t* sa = alpha ? photo.GetAlphaRow(sy + i) + sx : nullptr;
        std::uint8_t* d = canvas.GetRowBits(dy + i) + std::size_t(dx) * 3;
        for (int j = 0; j < cw; ++j, s += 3, d += 3) {
            // A photo without alpha takes the full weight of 256 everywhere. The canvas's own
            // alpha plane is neither read nor changed.
            const int a = weight[sa ? sa[j] : 255];
            d[0] = std::uint8_t((s[0] * a + d[0] * (256 - a)) >> 8);
            d[1] = std::uint8_t((s[1] * a + d[1] * (256 - a)) >> 8);
            d[2] = std::uint8_t((s[2] * a + d[2] * (256 - a)) >> 8);
        }
    }
}
