// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/WallpaperEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/RandomSource.h"
#include "platform/image/Image.h"
#include "platform/image/ParallelRows.h"

namespace {

// Rows handed to one worker at least; below that the work stays on one thread.
constexpr int MinRowsPerThread = 64;

inline std::uint8_t Clamp255(int v)
{
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Runs perRow(row pointer, y) over every row, split over the image threads.
template <typename PerRow> void ForEachRow(const EffectPixels& pixels, PerRow perRow)
{
    ParallelRows(pixels.height, MinRowsPerThread, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            perRow(pixels.Row(y), y);
    });
}

// Per-channel table lookup over every pixel.
void MapChannels(const EffectPixels& pixels, const std::array<std::uint8_t, 256>& table)
{
    const int bytes = pixels.width * 3;
    ForEachRow(pixels, [&](std::uint8_t* row, int) {
        for (int i = 0; i < bytes; ++i)
            row[i] = table[row[i]];
    });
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
// cost constant per pixel: colSum holds, per column, the sum over the window's
// rows for the current row as the picture stands before the row starts (rows
// above blurred, this row and those below original); the pixels of this row
// already replaced are corrected by the sum of their changes. The three
// channels never mix, so each is blurred on its own worker.
namespace {

void BlurChannel(const EffectPixels& pixels, int ch)
{
    const int W = pixels.width;
    const int H = pixels.height;
    std::vector<std::int32_t> colSum(static_cast<std::size_t>(W), 0);
    std::vector<std::uint8_t> original(static_cast<std::size_t>(W));
    const auto at = [ch](std::uint8_t* row, int x) -> std::uint8_t& { return row[std::size_t(x) * 3 + ch]; };

    for (int r = 0; r < std::min(H, 8); ++r) {
        std::uint8_t* row = pixels.Row(r);
        for (int x = 0; x < W; ++x)
            colSum[std::size_t(x)] += at(row, x);
    }

    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = pixels.Row(y);
        for (int x = 0; x < W; ++x)
            original[std::size_t(x)] = at(row, x);
        const int rowCount = std::min(H, y + 8) - std::max(0, y - 8);

        // Window sum at x = 0: columns 0..min(W, 8)-1.
        std::int32_t window = 0;
        std::int32_t changed = 0;
        for (int c = 0; c < std::min(W, 8); ++c)
            window += colSum[std::size_t(c)];

        for (int x = 0; x < W; ++x) {
            const int count = (std::min(W, x + 8) - std::max(0, x - 8)) * rowCount;
            const std::int32_t sum = window + changed;
            const std::uint8_t value = std::uint8_t(count == 256 ? sum >> 8 : sum / count);
            at(row, x) = value;
            // Slide to x + 1: the new pixel joins the corrected part, the one
            // eight to the left leaves it; the window gains column x + 8 and
            // loses column x - 8.
            changed += int(value) - int(original[std::size_t(x)]);
            if (x - 8 >= 0) {
                changed -= int(at(row, x - 8)) - int(original[std::size_t(x - 8)]);
                window -= colSum[std::size_t(x - 8)];
            }
            if (x + 8 < W)
                window += colSum[std::size_t(x + 8)];
        }

        // Column sums for the next row: this row now counts blurred, the row
        // eight above leaves the window and the row eight below joins it.
        std::uint8_t* leaving = y - 8 >= 0 ? pixels.Row(y - 8) : nullptr;
        std::uint8_t* joining = y + 8 < H ? pixels.Row(y + 8) : nullptr;
        for (int x = 0; x < W; ++x) {
            std::int32_t& s = colSum[std::size_t(x)];
            s += int(at(row, x)) - int(original[std::size_t(x)]);
            if (leaving)
                s -= at(leaving, x);
            if (joining)
                s += at(joining, x);
        }
    }
}

} // namespace

void EffectBlur(const EffectPixels& pixels)
{
    if (pixels.IsEmpty())
        return;
    ParallelRows(3, 1, [&](int begin, int end) {
        for (int ch = begin; ch < end; ++ch)
            BlurChannel(pixels, ch);
    });
}

// ---------------------------------------------------------------------------
// Chessboard: squares of 32 pixels; the top-left square is darkened by 16,
// its neighbours lightened by 16.
void EffectChessboard(const EffectPixels& pixels)
{
    std::array<std::uint8_t, 256> lighter{}, darker{};
    for (int c = 0; c < 256; ++c) {
        lighter[std::size_t(c)] = Clamp255(c + 16);
        darker[std::size_t(c)] = Clamp255(c - 16);
    }
    const int W = pixels.width;
    ForEachRow(pixels, [&](std::uint8_t* row, int y) {
        for (int x0 = 0; x0 < W; x0 += 32) {
            const bool odd = ((x0 / 32 + y / 32) & 1) != 0;
            const auto& table = odd ? lighter : darker;
            const int end = std::min(W, x0 + 32) * 3;
            for (int i = x0 * 3; i < end; ++i)
                row[i] = table[row[i]];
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
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = std::uint8_t(255 - c);
    MapChannels(pixels, table);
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
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = std::uint8_t(128 + c / 2);
    MapChannels(pixels, table);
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
                const int d = line[std::size_t(x % 64)];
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
