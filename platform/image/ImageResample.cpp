// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Resampling and rotation of CxImage: the hot path of every wallpaper change
// (a 24-megapixel photo shrunk to a 3-monitor canvas, framed photos turned).
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/image/ImageCodecs.h"
#include "platform/image/ParallelRows.h"

namespace {

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;

// The taps of one axis: for target index i, count[i] source indices from
// start[i] with weights (14-bit fixed point, summing exactly to WeightOne).
struct AxisWeights
{
    std::vector<int> start;
    std::vector<int> count;
    std::vector<int> offset; // into weight
    std::vector<std::int32_t> weight;
    int maxTaps = 1;
};

// Makes the integer weights sum to WeightOne exactly: a constant image stays
// constant and the same size stays the identity.
void NormaliseTaps(std::int32_t* w, int n)
{
    std::int32_t sum = 0;
    int largest = 0;
    for (int k = 0; k < n; ++k) {
        sum += w[k];
        if (w[k] > w[largest])
            largest = k;
    }
    w[largest] += WeightOne - sum;
}

// Box filter: target pixel i covers the source interval [i w / nw,
// (i + 1) w / nw); each source pixel weighs by its overlap, computed in exact
// integers (units of 1 / nw).
AxisWeights AreaWeights(int src, int dst)
{
    AxisWeights a;
    a.start.resize(std::size_t(dst));
    a.count.resize(std::size_t(dst));
    a.offset.resize(std::size_t(dst));
    for (int i = 0; i < dst; ++i) {
        const std::int64_t lo = std::int64_t(i) * src, hi = std::int64_t(i + 1) * src;
        const int first = int(lo / dst);
        const int last = int((hi - 1) / dst);
        a.start[std::size_t(i)] = first;
        a.count[std::size_t(i)] = last - first + 1;
        a.offset[std::size_t(i)] = int(a.weight.size());
        for (int k = first; k <= last; ++k) {
            const std::int64_t overlap = std::min(hi, std::int64_t(k + 1) * dst) - std::max(lo, std::int64_t(k) * dst);
            a.weight.push_back(std::int32_t((overlap * WeightOne + src / 2) / src));
        }
        NormaliseTaps(a.weight.data() + a.offset[std::size_t(i)], last - first + 1);
        a.maxTaps = std::max(a.maxTaps, last - first + 1);
    }
    return a;
}

// Linear interpolation between the two source pixels around the centre of
// target pixel i: position (i + 0.5) src / dst - 0.5, clamped to the image.
AxisWeights BilinearWeights(int src, int dst)
{
    AxisWeights a;
    a.start.resize(std::size_t(dst));
    a.count.resize(std::size_t(dst));
    a.offset.resize(std::size_t(dst));
    a.maxTaps = 2;
    for (int i = 0; i < dst; ++i) {
        double s = (double(i) + 0.5) * double(src) / double(dst) - 0.5;
        s = std::clamp(s, 0.0, double(src - 1));
        int x0 = int(std::floor(s));
        const double f = s - x0;
        const std::int32_t w1 = std::int32_t(std::lround(f * WeightOne));
        a.offset[std::size_t(i)] = int(a.weight.size());
        if (w1 <= 0 || x0 + 1 >= src) {
            a.start[std::size_t(i)] = std::min(x0, src - 1);
            a.count[std::size_t(i)] = 1;
            a.weight.push_back(WeightOne);
        } else if (w1 >= WeightOne) {
            a.start[std::size_t(i)] = x0 + 1;
            a.count[std::size_t(i)] = 1;
            a.weight.push_back(WeightOne);
        } else {
            a.start[std::size_t(i)] = x0;
            a.count[std::size_t(i)] = 2;
            a.weight.push_back(WeightOne - w1);
            a.weight.push_back(w1);
        }
    }
    return a;
}

// Nearest pixel: the source pixel under the target pixel's centre,
// floor((i + 0.5) src / dst), in integers.
std::vector<int> NearestIndex(int src, int dst)
{
    std::vector<int> idx(static_cast<std::size_t>(dst));
    for (int i = 0; i < dst; ++i)
        idx[std::size_t(i)] =
            int(std::min<std::int64_t>((std::int64_t(2 * i + 1) * src) / (2 * std::int64_t(dst)), src - 1));
    return idx;
}

// Separable filter, one target row at a time: the vertical taps are summed
// over the whole source width into a 16-bit row (value x 256), then the
// horizontal taps make the target row. Only per-thread row buffers are
// allocated, so memory stays at source + target.
template <int Channels>
void FilterPlane(const std::uint8_t* src, std::size_t srcStride, int srcWidth, std::uint8_t* dst, std::size_t dstStride,
                 int dstWidth, int dstHeight, const AxisWeights& wx, const AxisWeights& wy)
{
    ParallelRows(dstHeight, 16, [&](int begin, int end) {
        const std::size_t n = std::size_t(srcWidth) * Channels;
        std::vector<std::int32_t> acc(n);
        std::vector<std::uint16_t> mid(n);
        for (int j = begin; j < end; ++j) {
            const int y0 = wy.start[std::size_t(j)];
            const int ny = wy.count[std::size_t(j)];
            const std::int32_t* w = wy.weight.data() + wy.offset[std::size_t(j)];
            if (ny == 1) {
                const std::uint8_t* row = src + std::size_t(y0) * srcStride;
                for (std::size_t b = 0; b < n; ++b)
                    mid[b] = std::uint16_t(row[b] << 8);
            } else {
                {
                    const std::uint8_t* row = src + std::size_t(y0) * srcStride;
                    const std::int32_t wk = w[0];
                    for (std::size_t b = 0; b < n; ++b)
                        acc[b] = wk * row[b];
                }
                for (int k = 1; k < ny; ++k) {
                    const std::uint8_t* row = src + std::size_t(y0 + k) * srcStride;
                    const std::int32_t wk = w[k];
                    for (std::size_t b = 0; b < n; ++b)
                        acc[b] += wk * row[b];
                }
                for (std::size_t b = 0; b < n; ++b)
                    mid[b] = std::uint16_t((acc[b] + (1 << (WeightBits - 9))) >> (WeightBits - 8));
            }
            std::uint8_t* out = dst + std::size_t(j) * dstStride;
            for (int i = 0; i < dstWidth; ++i) {
                const int x0 = wx.start[std::size_t(i)];
                const int nx = wx.count[std::size_t(i)];
                const std::int32_t* v = wx.weight.data() + wx.offset[std::size_t(i)];
                const std::uint16_t* m = mid.data() + std::size_t(x0) * Channels;
                std::int32_t sum[Channels];
                for (int c = 0; c < Channels; ++c)
                    sum[c] = 0;
                for (int k = 0; k < nx; ++k, m += Channels) {
                    for (int c = 0; c < Channels; ++c)
                        sum[c] += v[k] * m[c];
                }
                for (int c = 0; c < Channels; ++c)
                    out[c] = std::uint8_t((sum[c] + (1 << (WeightBits + 7))) >> (WeightBits + 8));
                out += Channels;
            }
        }
    });
}

template <int Channels>
void NearestPlane(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst, std::size_t dstStride,
                  int dstWidth, int dstHeight, const std::vector<int>& ix, const std::vector<int>& iy)
{
    ParallelRows(dstHeight, 32, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const std::uint8_t* row = src + std::size_t(iy[std::size_t(j)]) * srcStride;
            std::uint8_t* out = dst + std::size_t(j) * dstStride;
            for (int i = 0; i < dstWidth; ++i, out += Channels) {
                const std::uint8_t* p = row + std::size_t(ix[std::size_t(i)]) * Channels;
                for (int c = 0; c < Channels; ++c)
                    out[c] = p[c];
            }
        }
    });
}

} // namespace

bool CxImage::ResampleImage(int newWidth, int newHeight, int mode)
{
    if (!IsImageValid() || !ImageCodecs::SizeWithinBudget(newWidth, newHeight))
        return false;
    if (newWidth == m_width && newHeight == m_height)
        return true;
    CxImage out;
    if (!ResampleImageInto(out, newWidth, newHeight, mode))
        return false;
    *this = std::move(out);
    return true;
}

bool CxImage::ResampleImageInto(CxImage& out, int newWidth, int newHeight, int mode) const
{
    out.Destroy();
    if (!IsImageValid() || !ImageCodecs::SizeWithinBudget(newWidth, newHeight))
        return false;
    if (newWidth == m_width && newHeight == m_height) {
        out = *this;
        return true;
    }
    if (!out.Create(newWidth, newHeight))
        return false;
    if (!m_alpha.empty())
        out.CreateAlphaPlane();

    if (mode == 1) {
        const std::vector<int> ix = NearestIndex(m_width, newWidth);
        const std::vector<int> iy = NearestIndex(m_height, newHeight);
        NearestPlane<3>(m_bits.Data(), std::size_t(m_stride), out.m_bits.Data(), std::size_t(out.m_stride), newWidth,
                        newHeight, ix, iy);
        if (!m_alpha.empty())
            NearestPlane<1>(m_alpha.data(), std::size_t(m_width), out.m_alpha.data(), std::size_t(newWidth), newWidth,
                            newHeight, ix, iy);
    } else {
        const bool shrinkBoth = newWidth < m_width && newHeight < m_height;
        const AxisWeights wx = shrinkBoth ? AreaWeights(m_width, newWidth) : BilinearWeights(m_width, newWidth);
        const AxisWeights wy = shrinkBoth ? AreaWeights(m_height, newHeight) : BilinearWeights(m_height, newHeight);
        FilterPlane<3>(m_bits.Data(), std::size_t(m_stride), m_width, out.m_bits.Data(), std::size_t(out.m_stride),
                       newWidth, newHeight, wx, wy);
        if (!m_alpha.empty())
            FilterPlane<1>(m_alpha.data(), std::size_t(m_width), m_width, out.m_alpha.data(), std::size_t(newWidth),
                           newWidth, newHeight, wx, wy);
    }
    // Padding bytes of the last row pieces stay zero (Create zero-fills).
    out.m_decodedType = m_decodedType;
    return true;
}

namespace {

// Exact quarter turns: every target pixel copies one source pixel. The
// target is walked in tiles so that the source rows it reads across stay in
// cache. turns = 1: clockwise 90 degrees as displayed.
template <int Channels>
void QuarterTurnPlane(const std::uint8_t* src, std::size_t srcStride, int w, int h, std::uint8_t* dst,
                      std::size_t dstStride, int nw, int nh, int turns)
{
    constexpr int Tile = 32;
    const std::ptrdiff_t stride = std::ptrdiff_t(srcStride);
    ParallelRows((nh + Tile - 1) / Tile, 1, [&](int tileBegin, int tileEnd) {
        for (int ty = tileBegin * Tile; ty < std::min(nh, tileEnd * Tile); ty += Tile) {
            for (int tx = 0; tx < nw; tx += Tile) {
                const int yEnd = std::min(nh, ty + Tile), xEnd = std::min(nw, tx + Tile);
                for (int y = ty; y < yEnd; ++y) {
                    // Target (x, y), rows from the bottom, takes source (sx, sy):
                    // turn 1: (w - 1 - y, x); turn 2: (w - 1 - x, h - 1 - y);
                    // turn 3: (y, h - 1 - x).
                    const std::uint8_t* p;
                    std::ptrdiff_t step;
                    if (turns == 1) {
                        p = src + std::ptrdiff_t(tx) * stride + std::ptrdiff_t(w - 1 - y) * Channels;
                        step = stride;
                    } else if (turns == 2) {
                        p = src + std::ptrdiff_t(h - 1 - y) * stride + std::ptrdiff_t(w - 1 - tx) * Channels;
                        step = -Channels;
                    } else {
                        p = src + std::ptrdiff_t(h - 1 - tx) * stride + std::ptrdiff_t(y) * Channels;
                        step = -stride;
                    }
                    std::uint8_t* out = dst + std::size_t(y) * dstStride + std::size_t(tx) * Channels;
                    for (int x = tx; x < xEnd; ++x, p += step, out += Channels)
                        for (int c = 0; c < Channels; ++c)
                            out[c] = p[c];
                }
            }
        }
    });
}

void QuarterTurn(const CxImage& src, CxImage& dst, int turns)
{
    const int w = src.GetImageWidth(), h = src.GetImageHeight();
    const int nw = dst.GetImageWidth(), nh = dst.GetImageHeight();
    QuarterTurnPlane<3>(src.GetBits(), std::size_t(src.GetRowStride()), w, h, dst.GetBits(),
                        std::size_t(dst.GetRowStride()), nw, nh, turns);
    if (src.HasAlphaPlane())
        QuarterTurnPlane<1>(src.GetAlphaRow(0), std::size_t(w), w, h, dst.GetAlphaRow(0), std::size_t(nw), nw, nh,
                            turns);
}

} // namespace

bool CxImage::RotateImage(float angle)
{
    if (!IsImageValid())
        return false;
    double a = std::fmod(double(angle), 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0.0)
        return true;
    const int w = m_width, h = m_height;
    if (a == 90.0 || a == 180.0 || a == 270.0) {
        const int turns = int(a / 90.0);
        CxImage out;
        if (!out.Create(turns == 2 ? w : h, turns == 2 ? h : w))
            return false;
        if (!m_alpha.empty())
            out.CreateAlphaPlane();
        QuarterTurn(*this, out, turns);
        *this = std::move(out);
        return true;
    }

    const double rad = a * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const int nw = int(std::ceil(w * std::fabs(c) + h * std::fabs(s) - 0.001));
    const int nh = int(std::ceil(w * std::fabs(s) + h * std::fabs(c) - 0.001));
    CxImage out;
    if (!out.Create(std::max(1, nw), std::max(1, nh)))
        return false;
    out.CreateAlphaPlane();
    const bool srcAlpha = !m_alpha.empty();
    const double cx = w / 2.0, cy = h / 2.0, ncx = out.m_width / 2.0, ncy = out.m_height / 2.0;

    // For each target pixel centre, the source position it shows. In
    // coordinates with y pointing up (the storage order), a clockwise turn on
    // screen maps the source vector v to R v with R = [c s; -s c]; the
    // inverse is [c -s; s c].
    ParallelRows(out.m_height, 8, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* o = out.GetRowBits(y);
            std::uint8_t* oa = out.GetAlphaRow(y);
            const double Y = y + 0.5 - ncy;
            // The source position of the row's first pixel; each step to the
            // right moves it by (c, s).
            const double X0 = 0.5 - ncx;
            double u = X0 * c - Y * s + cx - 0.5;
            double v = X0 * s + Y * c + cy - 0.5;
            for (int x = 0; x < out.m_width; ++x, o += 3, u += c, v += s) {
                const double fu = std::floor(u), fv = std::floor(v);
                const int x0 = int(fu), y0 = int(fv);
                if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
                    o[0] = o[1] = o[2] = 0;
                    oa[x] = 0;
                    continue;
                }
                if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h && !srcAlpha) {
                    // Inside: the four neighbours straight from two rows.
                    // The fractions are never negative, so adding a half rounds them.
                    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
                    const int wx1 = int((u - fu) * 256.0 + 0.5), wy1 = int((v - fv) * 256.0 + 0.5);
                    const int wx0 = 256 - wx1, wy0 = 256 - wy1;
                    const std::uint8_t* p0 = GetRowBits(y0) + std::size_t(x0) * 3;
                    const std::uint8_t* p1 = p0 + m_stride;
                    for (int k = 0; k < 3; ++k) {
                        const int top = p1[k] * wx0 + p1[k + 3] * wx1;
                        const int bottom = p0[k] * wx0 + p0[k + 3] * wx1;
                        o[k] = std::uint8_t((bottom * wy0 + top * wy1 + 32768) >> 16);
                    }
                    oa[x] = 255;
                    continue;
                }
                // The fractions are never negative, so adding a half rounds them.
                // NOLINTNEXTLINE(bugprone-incorrect-roundings)
                const int wx1 = int((u - fu) * 256.0 + 0.5), wy1 = int((v - fv) * 256.0 + 0.5);
                const int wx0 = 256 - wx1, wy0 = 256 - wy1;
                const int tw[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};
                const int tx[4] = {x0, x0 + 1, x0, x0 + 1};
                const int ty[4] = {y0, y0, y0 + 1, y0 + 1};
                int sum[3] = {0, 0, 0};
                int alphaSum = 0;
                for (int k = 0; k < 4; ++k) {
                    // Colours from the nearest pixel inside; alpha 0 outside,
                    // so the turned edge is smooth.
                    const int sxk = std::clamp(tx[k], 0, w - 1), syk = std::clamp(ty[k], 0, h - 1);
                    const std::uint8_t* p = GetRowBits(syk) + std::size_t(sxk) * 3;
                    sum[0] += tw[k] * p[0];
                    sum[1] += tw[k] * p[1];
                    sum[2] += tw[k] * p[2];
                    const bool inside = tx[k] >= 0 && ty[k] >= 0 && tx[k] < w && ty[k] < h;
                    if (inside)
                        alphaSum += tw[k] * (srcAlpha ? GetAlphaRow(syk)[sxk] : 255);
                }
                const int alphaV = (alphaSum + 32768) >> 16;
                if (alphaV == 0) {
                    o[0] = o[1] = o[2] = 0;
                    oa[x] = 0;
                    continue;
                }
                o[0] = std::uint8_t((sum[0] + 32768) >> 16);
                o[1] = std::uint8_t((sum[1] + 32768) >> 16);
                o[2] = std::uint8_t((sum[2] + 32768) >> 16);
                oa[x] = std::uint8_t(alphaV);
            }
        }
    });
    *this = std::move(out);
    return true;
}
