// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Content detection and our own BMP decoder.
#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/image/ParallelRows.h"

namespace ImageCodecs {

// Tells an image's type from its first bytes and decodes BMP files into 24-bit CxImage pixels.
// DecodeBmp reads the headers, has SizeWithinBudget pass the size before it allocates, and
// collects bit masks or a palette. Compressed streams then go to DecodeRle, while plain rows are
// converted in parallel bands. Row 0 of an image is its bottom row, which is why bottom-up files
// map straight across. The decode hook is shared by the whole process and held in an atomic.
bool SizeWithinBudget(std::int64_t width, std::int64_t height)
{
    // The sides are checked before the product, so the multiplication only runs on positive values
    // no larger than ImageMaxSide.
    return width > 0 && height > 0 && width <= ImageMaxSide && height <= ImageMaxSide &&
           width * height <= ImagePixelBudget;
}

namespace {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): a hook that tests install
std::atomic<void (*)(int)> g_rowDecodedHook{nullptr};
} // namespace

void SetRowDecodedHook(void (*hook)(int row))
{
    g_rowDecodedHook.store(hook);
}

void RowDecoded(int row)
{
    // Loaded once into a local, so a hook cleared between the test and the call cannot turn into a
    // call through null. The relaxed load orders no other memory: data the hook relies on must be
    // made visible by other means.
    if (auto* hook = g_rowDecodedHook.load(std::memory_order_relaxed))
        hook(row);
}

namespace {
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n)
{
    // The length test comes first, so memcmp never reads past a short buffer. The length is passed
    // in because some signatures contain zero bytes, where strlen would stop early.
    return size >= n && std::memcmp(data, magic, n) == 0;
}
} // namespace

ImageType DetectImageType(const std::uint8_t* data, std::size_t size)
{
    // The start-of-image marker alone: libjpeg passes over stray bytes
    // between it and the next marker (with a warning), so a file that has
    // some there is a JPEG to every path that loads one, streamed or not.
    if (StartsWith(data, size, "\xFF\xD8", 2))
        return ImageTypeJpeg;
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8))
        return ImageTypePng;
    if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6))
        return ImageTypeGif;
    // Two letters are a weak signature, so the smallest possible header is asked for too: 14 bytes
    // of file header plus 12 of info header, the same 26 that DecodeBmp requires.
    if (StartsWith(data, size, "BM", 2) && size >= 26)
        return ImageTypeBmp;
    // Both byte orders, II little-endian and MM big-endian, each as classic TIFF (*) and as
    // BigTIFF (+).
    if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4) ||
        StartsWith(data, size, "II+\0", 4) || StartsWith(data, size, "MM\0+", 4))
        return ImageTypeTiff;
    // Either the JP2 container's signature box or a bare codestream, which starts directly with
    // its own markers.
    if (StartsWith(data, size, "\0\0\0\x0CjP  \r\n\x87\n", 12) || StartsWith(data, size, "\xFF\x4F\xFF\x51", 4))
        return ImageTypeJpeg2000;
    if (StartsWith(data, size, "\x8AMNG\r\n\x1A\n", 8))
        return ImageTypeMng;
    if (StartsWith(data, size, "\x8BJNG\r\n\x1A\n", 8))
        return ImageTypeJng;
    if (StartsWith(data, size, "8BPS", 4))
        return ImageTypePsd;
    return ImageTypeUnknown;
}

// ---------------------------------------------------------------------------
// BMP: 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit fields, bottom-up and
// top-down, Windows and OS/2 headers. Every read is bounded by the file.

namespace {

// Built byte by byte, so the result depends neither on the alignment of p nor on the machine's
// byte order.
std::uint32_t U16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// One channel described by a bit mask, scaled to 0..255.
struct MaskChannel
{
    std::uint32_t mask = 0;
    int shift = 0;
    // Largest value the channel can hold once shifted down; 0 marks an absent channel.
    std::uint32_t max = 0;
    explicit MaskChannel(std::uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        // Ends only because m has a bit set, hence the return for zero above. For 0x03E0 the shift
        // becomes 5 and max 31.
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
    }
    std::uint8_t operator()(std::uint32_t v) const
    {
        if (!max)
            return 0;
        // Adding max / 2 rounds to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132, and 31 gives
        // 255. The product needs 64 bits because a mask may span all 32.
        return std::uint8_t((std::uint64_t((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Walks the stream with a cursor (x, y) that starts at the bottom left, matching the image's row
// order; DecodeBmp refuses top-down RLE files for that reason. Succeeds at the end-of-bitmap code
// or once the cursor passes the last row, and fails when the data runs out first.
bool DecodeRle(const std::uint8_t* p, const std::uint8_t* end, int bpp, int w, int h, const RgbQuad* palette,
               int paletteSize, CxImage& image)
{
    // Skipped pixels and pixels the stream never names stay black.
    for (int y = 0; y < h; ++y)
        std::memset(image.GetRowBits(y), 0, std::size_t(image.GetRowStride()));
    int x = 0, y = 0;
    // Pixels outside the picture are dropped but still advance x, so a bad run or delta cannot
    // write out of bounds. An index beyond the palette gives black.
    const auto put = [&](int index) {
        if (x < w && y < h) {
            std::uint8_t* d = image.GetRowBits(y) + std::size_t(x) * 3;
            const RgbQuad c = index < paletteSize ? palette[index] : RgbQuad{};
            d[0] = c.rgbBlue;
            d[1] = c.rgbGreen;
            d[2] = c.rgbRed;
        }
        ++x;
    };
    while (y < h) {
        if (end - p < 2)
            return false; // the stream ended before the picture
        const int count = p[0], value = p[1];
        p += 2;
        if (count > 0) {
            // A run stops at the right edge and does not wrap to the next row. In RLE4 the two
            // nibbles alternate, high first: count 3 with value 0x12 writes 1, 2, 1.
            for (int i = 0; i < count && x < w; ++i)
                put(bpp == 8 ? value : ((i & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (end - p < 2)
                return false;
            x += p[0];
            y += p[1];
            p += 2;
        } else { // absolute run of `value` pixels, padded to 16 bits
            // Five pixels take 5 bytes in RLE8, padded to 6, and 3 bytes in RLE4, padded to 4.
            const std::size_t bytes = bpp == 8 ? std::size_t(value) : std::size_t(value + 1) / 2;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (std::size_t(end - p) < bytes)
                return false;
            for (int i = 0; i < value; ++i)
                put(bpp == 8 ? p[i] : ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)));
            // Only the pixel bytes must be present; a pad byte missing at the end of the file is
            // tolerated, and the clamp keeps p from passing end.
            p += std::min(padded, std::size_t(end - p));
        }
    }
    return true;
}

} // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint32_t offBits = U32(data + 10);
    const std::uint32_t headerSize = U32(data + 14);
    // The size is at least 26 here, so size - 14 cannot wrap. From now on any field inside
    // headerSize can be read without another check.
    if (headerSize < 12 || headerSize > size - 14)
        return false;
    const std::uint8_t* hdr = data + 14;
    std::int64_t width, height;
    int bpp;
    std::uint32_t compression = 0, colorsUsed = 0;
    bool core = headerSize < 16; // OS/2 1.x: 16-bit sizes, 3-byte palette
    if (core) {
        width = U16(hdr + 4);
        height = std::int16_t(U16(hdr + 6));
        bpp = int(U16(hdr + 10));
    } else {
        // Between 16 and 39 only the 16-byte header is accepted. It ends after the bit count, so
        // compression and colorsUsed keep their zeros.
        if (headerSize < 40 && headerSize != 16 && headerSize != 64)
            return false;
        width = std::int32_t(U32(hdr + 4));
        height = std::int32_t(U32(hdr + 8));
        bpp = int(U16(hdr + 14));
        if (headerSize >= 20)
            compression = U32(hdr + 16);
        if (headerSize >= 36)
            colorsUsed = U32(hdr + 32);
    }
    const bool topDown = height < 0;
    // The height is held in 64 bits, so even the lowest 32-bit value can be negated.
    if (topDown)
        height = -height;
    if (!SizeWithinBudget(width, height))
        return false;
    const int w = int(width), h = int(height);

    // Bit masks: in the header from version 3 on, after a 40-byte header
    // for BI_BITFIELDS (3) and BI_ALPHABITFIELDS (6).
    std::uint32_t masks[3] = {0, 0, 0};
    std::size_t paletteAt = 14 + headerSize;
    if (compression == 3 || compression == 6) {
        if (bpp != 16 && bpp != 32)
            return false;
        if (headerSize >= 52) {
            masks[0] = U32(hdr + 40);
            masks[1] = U32(hdr + 44);
            masks[2] = U32(hdr + 48);
        } else {
            // The 16-byte form carries a fourth, alpha mask, which is stepped over and not used.
            const std::size_t n = compression == 6 ? 16 : 12;
            if (size < paletteAt + n)
                return false;
            masks[0] = U32(data + paletteAt);
            masks[1] = U32(data + paletteAt + 4);
            masks[2] = U32(data + paletteAt + 8);
            paletteAt += n;
        }
    } else if (compression == 1) {
        if (bpp != 8 || topDown)
            return false;
    } else if (compression == 2) {
        if (bpp != 4 || topDown)
            return false;
    } else if (compression != 0) {
        return false; // JPEG or PNG inside a BMP, Huffman 1D: not shown by the system either
    }
    // Uncompressed files carry no masks: 16 bits means 5-5-5 with red on top, 32 bits means one
    // byte each with the top byte ignored.
    if (bpp == 16 && compression == 0) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32 && compression == 0) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }

    RgbQuad palette[256];
    int paletteSize = 0;
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        const int entryBytes = core ? 3 : 4;
        // Zero colours used means the full 2^bpp. The count is then held to the array's 256
        // entries and to what the file has left, so a cut-off palette is shortened, not refused:
        // 20 bytes left give 5 four-byte entries.
        std::int64_t count = colorsUsed ? std::int64_t(colorsUsed) : (std::int64_t(1) << bpp);
        count = std::min<std::int64_t>(count, 256);
        const std::int64_t available = (std::int64_t(size) - std::int64_t(paletteAt)) / entryBytes;
        count = std::max<std::int64_t>(0, std::min(count, available));
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* e = data + paletteAt + std::size_t(i) * entryBytes;
            palette[i] = RgbQuad{e[0], e[1], e[2], 0};
        }
        paletteSize = int(count);
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        return false;
    }
    if (offBits >= size)
        return false;
    const std::uint8_t* pixels = data + offBits;
    const std::uint8_t* end = data + size;

    if (!image.Create(w, h))
        return false;
    if (compression == 1 || compression == 2)
        return DecodeRle(pixels, end, bpp, w, h, palette, paletteSize, image);

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
    const std::uint64_t srcStride = ((std::uint64_t(w) * std::uint64_t(bpp) + 31) / 32) * 4;
    // All rows are proved present here, so the threads below read without bounds checks.
    if (srcStride * std::uint64_t(h) > std::uint64_t(end - pixels))
        return false; // truncated
    const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    ParallelRows(h, 64, [&](int begin, int stop) {
        for (int r = begin; r < stop; ++r) {
            const std::uint8_t* s = pixels + srcStride * std::uint64_t(r);
            // Each file row maps to a different image row, so the bands never write to the same
            // one.
            std::uint8_t* d = image.GetRowBits(topDown ? h - 1 - r : r);
            switch (bpp) {
            case 24:
                std::memcpy(d, s, std::size_t(w) * 3);
                break;
            case 32:
            case 16:
                for (int x = 0; x < w; ++x, d += 3) {
                    const std::uint32_t v = bpp == 32 ? U32(s + std::size_t(x) * 4) : U16(s + std::size_t(x) * 2);
                    d[0] = blue(v);
                    d[1] = green(v);
                    d[2] = red(v);
                }
                break;
            default: {
                const int perByte = 8 / bpp;
                const int maskBits = (1 << bpp) - 1;
                for (int x = 0; x < w; ++x, d += 3) {
                    // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and
                    // x = 1 by 0, at 1 bit x = 0 shifts by 7.
                    const int shift = 8 - bpp * (1 + x % perByte);
                    const int index = (s[x / perByte] >> shift) & maskBits;
                    const RgbQuad c = index < paletteSize ? palette[index] : RgbQuad{};
                    d[0] = c.rgbBlue;
                    d[1] = c.rgbGreen;
                    d[2] = c.rgbRed;
                }
            }
            }
        }
    });
    return true;
}

} // namespace ImageCodecs
