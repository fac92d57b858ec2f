// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/effects/WallpaperEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/common/RandomSource.h"
#include "platform/image/Image.h"
#include "platform/image/ParallelRows.h"

namespace {

// Rows handed to one worker at least; below that the work stays on one thread.
constexpr int MinRowsPerThread = 64;

inline std::uint8_t Clamp255(int v)
{
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Applies op to the bytes from..to-1 of a row.
template <typename Op>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
inline void
MapSpan(std::uint8_t* __restrict row, int from, int to, Op op)
{
    for (int i = from; i < to; ++i)
        row[i] = op(row[i]);
}

// Runs perRow(row pointer, y) over every row, split over the image threads.
template <typename PerRow> void ForEachRow(const EffectPixels& pixels, PerRow perRow)
{
    ParallelRows(pixels.height, MinRowsPerThread, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            perRow(pixels.Row(y), y);
    });
}

// Applies op to every byte of the picture. op is plain arithmetic on one
// byte (no table), so the compiler turns the loop into vector instructions.
template <typename Op> void MapBytes(const EffectPixels& pixels, Op op)
{
    const int bytes = pixels.width * 3;
    ForEachRow(pixels, [&](std::uint8_t* row, int) { MapSpan(row, 0, bytes, op); });
}

} // namespace

EffectPixels EffectPixelsOf(CxImage& image)
{
    EffectPixels pixels;
    if (!image.IsImageValid())
        return pixels;
    pixels.width = image.GetImageWidth();
    pixels.height = image.GetImageHeight();
    // The image stores its rows bottom-up: the top row is the last one.
    pixels.top = image.GetRowBits(pixels.height - 1);
    pixels.step = -std::ptrdiff_t(image.GetRowStride());
    return pixels;
}

void ApplyWallpaperEffects(CxImage& canvas, const QList<WallpaperEffectChoice>* effects, IRandomSource& random)
{
    if (effects == nullptr)
        return;
    const EffectPixels pixels = EffectPixelsOf(canvas);
    for (const WallpaperEffectChoice& effect : *effects) {
        // One draw per entry, whether or not it applies, so that a list draws
        // the same numbers whatever its probabilities.
        const int r = random.Next();
        if (effect.probability >= (r % 100) + 1 && !pixels.IsEmpty())
            ApplyWallpaperEffect(pixels, effect.type);
    }
}

bool ApplyWallpaperEffect(const EffectPixels& pixels, int type)
{
    using Effect = void (*)(const EffectPixels&);
    static constexpr Effect effects[] = {
        EffectBlur,     EffectChessboard, EffectInterlace, EffectMirror,     EffectMonochrome,
        EffectNegative, EffectPixelate,   EffectRipples,   EffectRotateRGB1, EffectRotateRGB2,
        EffectSaturate, EffectTiles,      EffectWeave,
    };
    if (type < 1 || type > int(std::size(effects)))
        return false;
    if (!pixels.IsEmpty())
        effects[type - 1](pixels);
    return true;
}

// ---------------------------------------------------------------------------
// Blur: a 16 x 16 box (offsets -8..+7, clipped at the edges) replaced in place,
// row by row from the top, left to right, so that the window's pixels above and
// to the left of the current one are already blurred. Running sums keep the
// cost constant per pixel: colSum holds, per column and channel, the sum over
// the window's rows for the current row as the picture stands before the row
// starts (rows above blurred, this row and those below original); the pixels
// of this row already replaced are corrected by the sum of their changes.
//
// It runs on one thread. Every pixel depends on blurred pixels above and to
// its left, so rows can only share the work as a wavefront, each row a few
// columns behind the one above it, all of them updating the same column sums:
// measured on 3840 x 2160, eight threads that way took twice as long as one
// (the sums' cache lines travel from core to core at every row).
namespace {

class BoxBlur
{
  public:
    explicit BoxBlur(const EffectPixels& pixels)
        : m_pixels(pixels), m_width(pixels.width), m_height(pixels.height), m_colSum(std::size_t(pixels.width) * 3, 0)
    {
        for (int r = 0; r < std::min(m_height, 8); ++r) {
            const std::uint8_t* row = pixels.Row(r);
            for (std::size_t i = 0; i < m_colSum.size(); ++i)
                m_colSum[i] += row[i];
        }
    }

    void Run()
    {
        std::vector<std::uint8_t> original(std::size_t(m_width) * 3);
        for (int y = 0; y < m_height; ++y)
            BlurRow(y, original);
    }

  private:
    // Column c's sums from this row's window to the next row's: this row
    // counts blurred, the row eight above leaves and the row eight below joins.
    void HandOn(int y, int c, const std::uint8_t* row, const std::uint8_t* original)
    {
        const std::uint8_t* leaving = y - 8 >= 0 ? m_pixels.Row(y - 8) : nullptr;
        const std::uint8_t* joining = y + 8 < m_height ? m_pixels.Row(y + 8) : nullptr;
        for (int ch = 0; ch < 3; ++ch) {
            const std::size_t i = std::size_t(c) * 3 + std::size_t(ch);
            std::int32_t s = m_colSum[i] + int(row[i]) - int(original[i]);
            if (leaving)
                s -= leaving[i];
            if (joining)
                s += joining[i];
            m_colSum[i] = s;
        }
    }

    // The steps of a row inside the picture (8 <= x < width - 8, 16 rows
    // in the window): the same sums as the general step below, without its
    // edge tests, and column x - 8 handed on to the next row. The sums live
    // in locals and the rows are declared apart (restrict): a byte stored
    // through a plain pointer may alias any sum, and the compiler would
    // reload them all after every pixel.
    static void SlideInner(int begin, int end, std::uint8_t* __restrict row, const std::uint8_t* __restrict original,
                           const std::uint8_t* __restrict leaving, const std::uint8_t* __restrict joining,
                           std::int32_t* __restrict colSum, std::int32_t* window, std::int32_t* changed)
    {
        std::int32_t w0 = window[0], w1 = window[1], w2 = window[2];
        std::int32_t c0 = changed[0], c1 = changed[1], c2 = changed[2];
        for (int x = begin; x < end; ++x) {
            const std::size_t i = std::size_t(x) * 3;
            const std::size_t j = i - 24;
            const std::int32_t v0 = (w0 + c0) >> 8, v1 = (w1 + c1) >> 8, v2 = (w2 + c2) >> 8;
            row[i] = std::uint8_t(v0);
            row[i + 1] = std::uint8_t(v1);
            row[i + 2] = std::uint8_t(v2);
            const std::int32_t d0 = int(row[j]) - int(original[j]);
            const std::int32_t d1 = int(row[j + 1]) - int(original[j + 1]);
            const std::int32_t d2 = int(row[j + 2]) - int(original[j + 2]);
            c0 += v0 - int(original[i]) - d0;
            c1 += v1 - int(original[i + 1]) - d1;
            c2 += v2 - int(original[i + 2]) - d2;
            w0 += colSum[i + 24] - colSum[j];
            w1 += colSum[i + 25] - colSum[j + 1];
            w2 += colSum[i + 26] - colSum[j + 2];
            colSum[j] += d0 - int(leaving[j]) + int(joining[j]);
            colSum[j + 1] += d1 - int(leaving[j + 1]) + int(joining[j + 1]);
            colSum[j + 2] += d2 - int(leaving[j + 2]) + int(joining[j + 2]);
        }
        window[0] = w0, window[1] = w1, window[2] = w2;
        changed[0] = c0, changed[1] = c1, changed[2] = c2;
    }

    void BlurRow(int y, std::vector<std::uint8_t>& originalRow)
    {
        const int W = m_width;
        std::uint8_t* row = m_pixels.Row(y);
        std::uint8_t* original = originalRow.data();
        std::memcpy(original, row, std::size_t(W) * 3);
        const int rowCount = std::min(m_height, y + 8) - std::max(0, y - 8);

        // Window sums at x = 0: columns 0..min(W, 8)-1.
        std::int32_t window[3] = {0, 0, 0};
        std::int32_t changed[3] = {0, 0, 0};
        for (int c = 0; c < std::min(W, 8); ++c)
            for (int ch = 0; ch < 3; ++ch)
                window[ch] += m_colSum[std::size_t(c) * 3 + std::size_t(ch)];

        // Away from the picture's edges (eight rows and columns in) a step
        // takes the whole 16 x 16 box: SlideInner does it without the edge
        // tests of the general step.
        const std::uint8_t* leaving = y - 8 >= 0 ? m_pixels.Row(y - 8) : nullptr;
        const std::uint8_t* joining = y + 8 < m_height ? m_pixels.Row(y + 8) : nullptr;
        const int innerBegin = leaving && joining ? 8 : W;
        const int innerEnd = leaving && joining ? W - 8 : W;
        const auto step = [&](int x) {
            const int count = (std::min(W, x + 8) - std::max(0, x - 8)) * rowCount;
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t i = std::size_t(x) * 3 + std::size_t(ch);
                const std::int32_t sum = window[ch] + changed[ch];
                const std::uint8_t value = std::uint8_t(count == 256 ? sum >> 8 : sum / count);
                row[i] = value;
                // Slide to x + 1: the new pixel joins the corrected part,
                // the one eight to the left leaves it; the window gains
                // column x + 8 and loses column x - 8.
                changed[ch] += int(value) - int(original[i]);
                if (x - 8 >= 0) {
                    const std::size_t j = i - 24;
                    changed[ch] -= int(row[j]) - int(original[j]);
                    window[ch] -= m_colSum[j];
                }
                if (x + 8 < W)
                    window[ch] += m_colSum[i + 24];
            }
            if (x - 8 >= 0)
                HandOn(y, x - 8, row, original);
        };
        const int a = std::min(innerBegin, W);
        const int b = std::max(a, innerEnd);
        for (int x = 0; x < a; ++x)
            step(x);
        if (a < b)
            SlideInner(a, b, row, original, leaving, joining, m_colSum.data(), window, changed);
        for (int x = b; x < W; ++x)
            step(x);
        // The last columns never left the window.
        for (int c = std::max(0, W - 8); c < W; ++c)
            HandOn(y, c, row, original);
    }

    const EffectPixels& m_pixels;
    const int m_width;
    const int m_height;
    std::vector<std::int32_t> m_colSum;
};

} // namespace

void EffectBlur(const EffectPixels& pixels)
{
    if (pixels.IsEmpty())
        return;
    BoxBlur(pixels).Run();
}

// ---------------------------------------------------------------------------
// Chessboard: squares of 32 pixels; the top-left square is darkened by 16,
// its neighbours lightened by 16.
void EffectChessboard(const EffectPixels& pixels)
{
    const auto lighter = [](std::uint8_t c) { return std::uint8_t(std::min(int(c) + 16, 255)); };
    const auto darker = [](std::uint8_t c) { return std::uint8_t(std::max(int(c) - 16, 0)); };
    const int W = pixels.width;
    ForEachRow(pixels, [&](std::uint8_t* row, int y) {
        for (int x0 = 0; x0 < W; x0 += 32) {
            const bool odd = ((x0 / 32 + y / 32) & 1) != 0;
            const int end = std::min(W, x0 + 32) * 3;
            if (odd)
                MapSpan(row, x0 * 3, end, lighter);
            else
                MapSpan(row, x0 * 3, end, darker);
        }
    });
}

// Interlace: every second row, starting with the second from the top, black.
void EffectInterlace(const EffectPixels& pixels)
{
    const std::size_t bytes = std::size_t(pixels.width) * 3;
    ForEachRow(pixels, [&](std::uint8_t* row, int y) {
        if (y & 1)
            std::memset(row, 0, bytes);
    });
}

// Mirror: left-right flip of every row.
void EffectMirror(const EffectPixels& pixels)
{
    const int W = pixels.width;
    ForEachRow(pixels, [&](std::uint8_t* row, int) {
        for (int x = 0; x < W / 2; ++x) {
            std::uint8_t* a = row + std::size_t(x) * 3;
            std::uint8_t* b = row + std::size_t(W - 1 - x) * 3;
            std::swap(a[0], b[0]);
            std::swap(a[1], b[1]);
            std::swap(a[2], b[2]);
        }
    });
}

// Monochrome: every channel becomes the truncated mean of the three.
void EffectMonochrome(const EffectPixels& pixels)
{
    const int W = pixels.width;
    ForEachRow(pixels, [&](std::uint8_t* row, int) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = row + std::size_t(x) * 3;
            const std::uint8_t grey = std::uint8_t((int(p[0]) + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = grey;
        }
    });
}

// Negative: every channel inverted.
void EffectNegative(const EffectPixels& pixels)
{
    MapBytes(pixels, [](std::uint8_t c) { return std::uint8_t(255 - c); });
}

// Pixelate: blocks of 8 x 8 from the top-left take the sum of their pixels
// divided by 64. The blocks cut by the right or bottom border are divided by
// 64 too, so they come out darker, as users know them.
void EffectPixelate(const EffectPixels& pixels)
{
    const int W = pixels.width;
    const int H = pixels.height;
    const int blockColumns = (W + 7) / 8;
    const int blockRows = (H + 7) / 8;
    ParallelRows(blockRows, MinRowsPerThread / 8, [&](int begin, int end) {
        std::vector<std::int32_t> sums(std::size_t(blockColumns) * 3);
        for (int by = begin; by < end; ++by) {
            const int y0 = by * 8;
            const int y1 = std::min(H, y0 + 8);
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* row = pixels.Row(y);
                for (int x = 0; x < W; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        sums[std::size_t(x / 8) * 3 + ch] += row[std::size_t(x) * 3 + ch];
            }
            for (std::int32_t& s : sums)
                s /= 64;
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* row = pixels.Row(y);
                for (int x = 0; x < W; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        row[std::size_t(x) * 3 + ch] = std::uint8_t(sums[std::size_t(x / 8) * 3 + ch]);
            }
        }
    });
}

// Ripples: circular waves around the centre. The height of the water at a
// pixel is (sin(d / 20) x 0.5 + 0.5) x 100 with d its distance to the centre;
// each pixel shows the original pixel displaced by ten times the slope towards
// its right and lower neighbour, black where that falls outside the picture.
// The last column and row keep their colours. One copy of the picture and two
// rows of heights per worker are held.
void EffectRipples(const EffectPixels& pixels)
{
    const int W = pixels.width;
    const int H = pixels.height;
    if (pixels.IsEmpty())
        return;
    const std::size_t bytes = std::size_t(W) * 3;
    std::vector<std::uint8_t> copy(bytes * std::size_t(H));
    ParallelRows(H, MinRowsPerThread, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memcpy(copy.data() + bytes * std::size_t(y), pixels.Row(y), bytes);
    });

    const int cx = W / 2;
    const int cy = H / 2;
    // The height depends on the distance only, so a row is symmetric about
    // the centre column: each distance is computed once.
    const int reach = std::max(cx, W - 1 - cx);
    const auto heights = [&](int y, std::vector<double>& byOffset, std::vector<double>& out) {
        const double dy2 = double(y - cy) * double(y - cy);
        for (int k = 0; k <= reach; ++k) {
            const double dx = double(k);
            const double d = std::sqrt(dx * dx + dy2);
            byOffset[std::size_t(k)] = (std::sin(d / 20.0) * 0.5 + 0.5) * 100.0;
        }
        for (int x = 0; x < W; ++x)
            out[std::size_t(x)] = byOffset[std::size_t(std::abs(x - cx))];
    };

    ParallelRows(H - 1, MinRowsPerThread, [&](int begin, int end) {
        std::vector<double> here(static_cast<std::size_t>(W));
        std::vector<double> below(static_cast<std::size_t>(W));
        std::vector<double> byOffset(static_cast<std::size_t>(reach) + 1);
        heights(begin, byOffset, here);
        for (int y = begin; y < end; ++y) {
            heights(y + 1, byOffset, below);
            std::uint8_t* row = pixels.Row(y);
            for (int x = 0; x < W - 1; ++x) {
                const double h = here[std::size_t(x)];
                const int sx = x + int(10.0 * (here[std::size_t(x) + 1] - h));
                const int sy = y + int(10.0 * (below[std::size_t(x)] - h));
                std::uint8_t* p = row + std::size_t(x) * 3;
                if (sx >= 0 && sx < W && sy >= 0 && sy < H) {
                    const std::uint8_t* s = copy.data() + bytes * std::size_t(sy) + std::size_t(sx) * 3;
                    p[0] = s[0];
                    p[1] = s[1];
                    p[2] = s[2];
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
            }
            here.swap(below);
        }
    });
}

// Rotate RGB 1: red takes blue, green takes red, blue takes green.
void EffectRotateRGB1(const EffectPixels& pixels)
{
    const int W = pixels.width;
    ForEachRow(pixels, [&](std::uint8_t* row, int) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = row + std::size_t(x) * 3;
            const std::uint8_t b = p[0], g = p[1], r = p[2];
            p[0] = g;
            p[1] = r;
            p[2] = b;
        }
    });
}

// Rotate RGB 2: red takes green, green takes blue, blue takes red.
void EffectRotateRGB2(const EffectPixels& pixels)
{
    const int W = pixels.width;
    ForEachRow(pixels, [&](std::uint8_t* row, int) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = row + std::size_t(x) * 3;
            const std::uint8_t b = p[0], g = p[1], r = p[2];
            p[0] = r;
            p[1] = b;
            p[2] = g;
        }
    });
}

// Saturate: every channel becomes 128 + half its value.
void EffectSaturate(const EffectPixels& pixels)
{
    MapBytes(pixels, [](std::uint8_t c) { return std::uint8_t(128 + c / 2); });
}

// Tiles: whole tiles of 64 x 64 from the top-left get a bevel four pixels
// wide, lighter at the top and left (by 16, 15, 14, 13 from the edge inwards)
// and darker at the bottom and right. The strips right of and below the last
// whole tile stay as they are.
void EffectTiles(const EffectPixels& pixels)
{
    const int tilesX = pixels.width / 64;
    const int tilesY = pixels.height / 64;
    if (tilesX == 0 || tilesY == 0)
        return;
    // The change of each position inside a tile: 0 inside, +-(16 - ring) on
    // the rings. Rows 0..3 and 60..63 belong to the ring of that row over the
    // columns the ring spans; columns take the remaining ring pixels.
    std::array<std::array<std::int8_t, 64>, 64> delta{};
    for (int s = 0; s < 4; ++s) {
        const int d = 16 - s;
        for (int c = s; c <= 63 - s; ++c) {
            delta[std::size_t(s)][std::size_t(c)] = std::int8_t(d);
            delta[std::size_t(63 - s)][std::size_t(c)] = std::int8_t(-d);
        }
        for (int r = s + 1; r <= 62 - s; ++r) {
            delta[std::size_t(r)][std::size_t(s)] = std::int8_t(d);
            delta[std::size_t(r)][std::size_t(63 - s)] = std::int8_t(-d);
        }
    }
    ParallelRows(tilesY * 64, MinRowsPerThread, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const auto& line = delta[std::size_t(y % 64)];
            std::uint8_t* row = pixels.Row(y);
            for (int x = 0; x < tilesX * 64; ++x) {
                // The deltas are signed: a tile brightens and darkens.
                const int d = line[std::size_t(x % 64)]; // NOLINT(bugprone-signed-char-misuse)
                if (d == 0)
                    continue;
                std::uint8_t* p = row + std::size_t(x) * 3;
                p[0] = Clamp255(p[0] + d);
                p[1] = Clamp255(p[1] + d);
                p[2] = Clamp255(p[2] + d);
            }
        }
    });
}

// ---------------------------------------------------------------------------
// Weave

namespace {

constexpr int WeaveCell = 124;
constexpr int WeaveSquare = 100;
constexpr int WeaveStrip = 24;
// The crossing of two strips keeps 15 % of its colour (the single-precision
// value of 0.15, widened).
constexpr double WeaveCrossingFactor = double(0.15f);

// The gradient factors of the 24 lines of a strip, from its lower coordinate
// upward. The factors are walked line by line from the lower coordinate in
// double precision (from 1.0 down, or from 0.25 up, by 0.75 / 23), so the
// last line of an upward walk is not exactly 1.0 - as the weave always looked.
std::array<double, WeaveStrip> GradientWalk(bool brightAtLow)
{
    std::array<double, WeaveStrip> factors{};
    const double step = 0.75 / 23.0;
    double f = brightAtLow ? 1.0 : 0.25;
    for (int k = 0; k < WeaveStrip; ++k) {
        factors[std::size_t(k)] = f;
        f = brightAtLow ? f - step : f + step;
    }
    return factors;
}

inline void Scale(std::uint8_t* p, double factor)
{
    p[0] = std::uint8_t(int(p[0] * factor));
    p[1] = std::uint8_t(int(p[1] * factor));
    p[2] = std::uint8_t(int(p[2] * factor));
}

} // namespace

void ShadeRowRange(const EffectPixels& pixels, bool brightAtLow, int from, int spanFrom, int spanTo)
{
    const auto factors = GradientWalk(brightAtLow);
    const int y0 = std::max(0, spanFrom);
    const int y1 = std::min(pixels.height, spanTo);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = pixels.Row(y);
        for (int k = 0; k < WeaveStrip; ++k) {
            const int x = from + k;
            if (x >= 0 && x < pixels.width)
                Scale(row + std::size_t(x) * 3, factors[std::size_t(k)]);
        }
    }
}

void ShadeColumnRange(const EffectPixels& pixels, bool brightAtLow, int from, int spanFrom, int spanTo)
{
    const auto factors = GradientWalk(brightAtLow);
    const int x0 = std::max(0, spanFrom);
    const int x1 = std::min(pixels.width, spanTo);
    for (int k = 0; k < WeaveStrip; ++k) {
        const int y = from + k;
        if (y < 0 || y >= pixels.height)
            continue;
        std::uint8_t* row = pixels.Row(y);
        for (int x = x0; x < x1; ++x)
            Scale(row + std::size_t(x) * 3, factors[std::size_t(k)]);
    }
}

// Weave: cells of 124 x 124 from the top-left, cut by the border. In each cell
// the 100 x 100 square stays, the strip to its right and the strip below it
// are shaded across their width, alternating direction like a chessboard, and
// their crossing is darkened to 15 %.
void EffectWeave(const EffectPixels& pixels)
{
    const int cellColumns = pixels.width / WeaveCell + 1;
    const int cellRows = pixels.height / WeaveCell + 1;
    ParallelRows(cellRows, 1, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const int y0 = j * WeaveCell;
            for (int i = 0; i < cellColumns; ++i) {
                const int x0 = i * WeaveCell;
                const bool even = ((i + j) % 2) == 0;
                ShadeRowRange(pixels, even, x0 + WeaveSquare, y0, y0 + WeaveSquare);
                ShadeColumnRange(pixels, !even, y0 + WeaveSquare, x0, x0 + WeaveSquare);
                for (int y = y0 + WeaveSquare; y < std::min(pixels.height, y0 + WeaveCell); ++y) {
                    std::uint8_t* row = pixels.Row(y);
                    for (int x = x0 + WeaveSquare; x < std::min(pixels.width, x0 + WeaveCell); ++x)
                        Scale(row + std::size_t(x) * 3, WeaveCrossingFactor);
                }
            }
        }
    });
}
