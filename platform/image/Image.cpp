// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <QFile>
#include <QPainter>

#include "platform/core/FileSystem.h"
#include "platform/image/ImageCodecs.h"
#include "platform/image/LargeBlock.h"
#include "platform/image/ParallelRows.h"

namespace {

// Bytes in one row: three per pixel, rounded up to a multiple of 4. Width 5 needs 15 bytes and
// gives (15 + 3) & ~3 = 16; width 4 needs 12 and stays 12. The sum is made in 64 bits and cut to
// int at the end, so callers check the size before asking for a stride.
int RowStride(int width)
{
    return int(((std::int64_t(width) * 3) + 3) & ~std::int64_t(3));
}

// Writes the value lowest byte first by shifting, so the result is the same on any host byte order
// and p needs no alignment: 0x1234 as 32 bits becomes 34 12 00 00. A negative value keeps its
// two's complement bytes through the unsigned cast.
template <typename T> void PutLe(std::uint8_t* p, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = std::uint8_t((std::uint64_t(value) >> (8 * i)) & 0xFF);
}

} // namespace

// Red sits in the low byte of a ColorRef but third in an RgbQuad, so the order turns round here:
// 0x00FF8000 becomes blue 255, green 128, red 0. The fourth byte is 0, which would mean
// transparent if it were written to an alpha plane.
RgbQuad ColorRefToRgbQuad(ColorRef color)
{
    return MakeRgbQuad(ColorRefRed(color), ColorRefGreen(color), ColorRefBlue(color), 0);
}

// ---------------------------------------------------------------------------
// Life cycle

namespace {

// Pixel blocks from this size on are mapped from the system.
constexpr std::size_t kMappedBlock = std::size_t(1) << 20;

} // namespace

CxImage::PixelBlock::~PixelBlock()
{
    Clear();
}

// The members already hold their null defaults here, so the assignment finds no old block to free.
CxImage::PixelBlock::PixelBlock(const PixelBlock& other)
{
    *this = other;
}

CxImage::PixelBlock& CxImage::PixelBlock::operator=(const PixelBlock& other)
{
    // Allocate frees the old block first, so on self-assignment the source bytes would be gone
    // before the copy.
    if (this != &other) {
        // An empty source ends as a null block, not as the one-byte heap block that Take makes for
        // size 0.
        if (other.m_size == 0) {
            Clear();
        } else {
            Allocate(other.m_size);
            std::memcpy(m_data, other.m_data, m_size);
        }
    }
    return *this;
}

// The mapped flag has to travel with the pointer, because Clear chooses the way to release the
// memory by it. The source is left null, so its destructor frees nothing.
CxImage::PixelBlock::PixelBlock(PixelBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

CxImage::PixelBlock& CxImage::PixelBlock::operator=(PixelBlock&& other) noexcept
{
    if (this != &other) {
        Clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

// The one place where a block is obtained. The old block is released first, so the two are never
// held together, and the members are set only once memory has been obtained, so an exception
// leaves the block empty. A 600 x 600 image takes 1800 x 600 = 1,080,000 bytes and is mapped; a
// 500 x 500 one takes 750,000 and comes from the heap.
void CxImage::PixelBlock::Take(std::size_t size, bool zeroed)
{
    Clear();
    if (size >= kMappedBlock) {
        m_data = static_cast<std::uint8_t*>(MapLargeBlock(size, !zeroed));
        m_mapped = true;
    } else {
        // At least one byte is requested, since malloc and calloc may return null for size 0 and
        // that would be taken for a lack of memory.
        void* p = zeroed ? std::calloc(std::max<std::size_t>(size, 1), 1) : std::malloc(std::max<std::size_t>(size, 1));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<std::uint8_t*>(p);
        m_mapped = false;
    }
    m_size = size;
}

void CxImage::PixelBlock::Allocate(std::size_t size)
{
    Take(size, false); // not cleared: every writer fills it
}

void CxImage::PixelBlock::AllocateZeroed(std::size_t size)
{
    Take(size, true);
}

// Releases the block the way it was obtained; unmapping also needs the size, so m_size must stay
// as Take set it. The pointer is tested, not the size, because a zero-size block still owns one
// byte. Resetting the members makes a second call harmless.
void CxImage::PixelBlock::Clear()
{
    if (m_data) {
        if (m_mapped)
            UnmapLargeBlock(m_data, m_size);
        else
            std::free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

CxImage::CxImage(int /*type*/) {}

CxImage::CxImage(const CxImage& other) = default;
CxImage& CxImage::operator=(const CxImage& other) = default;

CxImage::CxImage(CxImage&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height), m_stride(other.m_stride), m_decodedType(other.m_decodedType),
      m_bits(std::move(other.m_bits)), m_alpha(std::move(other.m_alpha))
{
    // IsImageValid looks at the width alone, so the source must lose its size together with its
    // pixels or it would pass for a valid image without a block.
    other.m_width = other.m_height = other.m_stride = 0;
    other.m_bits.Clear();
    other.m_alpha.clear();
}

CxImage& CxImage::operator=(CxImage&& other) noexcept
{
    // On self-assignment the resets below would wipe the image that was to be kept.
    if (this != &other) {
        m_width = other.m_width;
        m_height = other.m_height;
        m_stride = other.m_stride;
        m_decodedType = other.m_decodedType;
        m_bits = std::move(other.m_bits);
        m_alpha = std::move(other.m_alpha);
        other.m_width = other.m_height = other.m_stride = 0;
        other.m_bits.Clear();
        // A vector that was moved from by assignment is only promised to be in some valid state,
        // so it is emptied explicitly: HasAlphaPlane judges by emptiness.
        other.m_alpha.clear();
    }
    return *this;
}

CxImage::~CxImage() = default;

// The old image is gone even when the new one is refused. The size members are set last, after the
// block exists, so every false return leaves an image for which IsImageValid is false.
bool CxImage::Create(int width, int height, int bpp)
{
    Destroy();
    if (bpp != 24 || !ImageCodecs::SizeWithinBudget(width, height))
        return false;
    const int stride = RowStride(width);
    try {
        m_bits.Allocate(std::size_t(stride) * std::size_t(height));
    } catch (const std::bad_alloc&) {
        m_bits.Clear();
        return false;
    }
    // Only the row padding is cleared (the BMP file holds it): the pixels
    // are the caller's to fill.
    const int used = width * 3;
    // At width 5 the stride is 16 and 15 bytes are used, so one byte per row is cleared. When the
    // width is a multiple of 4 there is no padding and the loop is skipped.
    if (stride > used) {
        for (int y = 0; y < height; ++y)
            std::memset(m_bits.Data() + std::size_t(y) * std::size_t(stride) + std::size_t(used), 0,
                        std::size_t(stride - used));
    }
    m_width = width;
    m_height = height;
    m_stride = stride;
    return true;
}

// Works as Create does, but the zeroed block already covers the row padding, so no separate pass
// over the rows is needed; such a pass would also touch the pages of a large block.
bool CxImage::CreateBlack(int width, int height)
{
    Destroy();
    if (!ImageCodecs::SizeWithinBudget(width, height))
        return false;
    const int stride = RowStride(width);
    try {
        m_bits.AllocateZeroed(std::size_t(stride) * std::size_t(height));
    } catch (const std::bad_alloc&) {
        m_bits.Clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_stride = stride;
    return true;
}

void CxImage::Destroy()
{
    m_width = m_height = m_stride = 0;
    m_bits.Clear();
    // Swapping with a temporary gives the plane's memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(m_alpha);
}

// Nothing is converted: this only reports whether the image already has the requested depth.
bool CxImage::IncreaseImageBitDepth(int bpp)
{
    return IsImageValid() && bpp == 24;
}

// ---------------------------------------------------------------------------
// Loading

bool CxImage::LoadImageFile(const QString& path, int type)
{
    QSize fullSize;
    // An empty ImageSizeNeed tests false, which selects the full-size JPEG decode; the size
    // reported back is dropped.
    return LoadImageFile(path, type, ImageSizeNeed(), fullSize);
}

bool CxImage::LoadImageFile(const QString& path, int type, const ImageSizeNeed& need, QSize& fullSize)
{
    if (!LoadImageFileAtSize(path, type, need, fullSize))
        return false;
    // Only the reduced JPEG decode is handed fullSize to fill in. On the other paths it is still
    // empty and the image was decoded whole, so its own size is the answer.
    if (fullSize.isEmpty())
        fullSize = QSize(m_width, m_height);
    return true;
}

// Loads by one of two routes after the file has been checked: a JPEG goes to its decoder as an
// open stream, anything else is read into memory and passed to LoadImageData. The type argument
// matters only on the second route, as a JPEG is recognised by its first bytes. Every early return
// has to close the descriptor, which is a plain int without an owner.
bool CxImage::LoadImageFileAtSize(const QString& path, int type, const ImageSizeNeed& need, QSize& fullSize)
{
    fullSize = QSize();
    Destroy();
    // Opened by the name's own bytes (FileSystem::EncodeName), so that names
    // that are not valid UTF-8 open the file that was listed; without
    // blocking, and checked to be a regular file before a byte is read: a
    // FIFO, a device or a socket named by a list would otherwise block the
    // reading thread for ever.
    const int fd = FileSystem::OpenForReading(path);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    // The check is made on the open descriptor, so it holds for the very file that is read
    // afterwards, even if the name is given to another file meanwhile. Empty files and files above
    // 1 GiB stop here, before any buffer is sized from st_size.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > ImageFileMaxBytes) {
        ::close(fd);
        return false;
    }
    std::uint8_t head[2] = {};
    // pread does not move the file position, so both the JPEG stream and the read loop below still
    // start at byte 0.
    const bool jpeg = ::pread(fd, head, 2, 0) == 2 && ImageCodecs::DetectImageType(head, 2) == ImageTypeJpeg;
    // JPEG, the usual photo, is decoded from the open file: a large one is
    // read whole for the decode on every thread and freed at its end, a
    // small one streams (no copy of it beside the pixels).
    if (jpeg) {
        // Once fdopen succeeds the stream owns the descriptor and fclose closes both; only when it
        // fails is the descriptor still ours to close.
        std::FILE* stream = ::fdopen(fd, "rb");
        if (!stream) {
            ::close(fd);
            return false;
        }
        const bool ok = need ? ImageCodecs::DecodeJpegFileReduced(stream, *this, need, fullSize)
                             : ImageCodecs::DecodeJpegFile(stream, *this);
        std::fclose(stream);
        if (!ok) {
            // A failed decode may already have created the image, so it is emptied to keep the
            // promise of an empty image on failure.
            Destroy();
            return false;
        }
        m_decodedType = ImageTypeJpeg;
        return true;
    }
    // The other formats decode from a copy in memory, never from a mapping:
    // another program truncating the file while it is decoded (a download,
    // a sync tool) would make a mapped read end the process with SIGBUS. A
    // file that changes meanwhile decodes from what was read, or fails.
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return false;
    }
    std::size_t got = 0;
    // read may deliver less than was asked for, so it is repeated until the buffer is full. A
    // signal (EINTR) just retries; end of file or another error ends the loop, and only the bytes
    // that arrived are passed on. A file that has grown since fstat is read up to its earlier
    // size.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    return LoadImageData(bytes.data(), got, type);
}

// Tries at most two decoders: the one for the detected type (or the given type when nothing was
// detected), then the raw decoder. A PNG passed as type 3 is detected as 4 and goes to DecodePng.
// Data detected as GIF that fail to decode are refused without a raw attempt.
bool CxImage::LoadImageData(const std::uint8_t* data, std::size_t size, int type)
{
    Destroy();
    m_decodedType = ImageTypeUnknown;
    if (!data || size == 0)
        return false;
    using Decoder = bool (*)(const std::uint8_t*, std::size_t, CxImage&);
    // A type without a decoder gives null, so with nothing detected and no type named the first
    // attempt is skipped and the raw decoder is tried directly.
    const auto decoderFor = [](int t) -> Decoder {
        switch (t) {
        case ImageTypeBmp:
            return ImageCodecs::DecodeBmp;
        case ImageTypeGif:
            return ImageCodecs::DecodeGif;
        case ImageTypeJpeg:
            return ImageCodecs::DecodeJpeg;
        case ImageTypePng:
            return ImageCodecs::DecodePng;
        case ImageTypeTiff:
            return ImageCodecs::DecodeTiff;
        case ImageTypeJpeg2000:
            return ImageCodecs::DecodeJpeg2000;
        case ImageTypeMng:
        case ImageTypeJng:
            return ImageCodecs::DecodeMng;
        case ImageTypePsd:
            return ImageCodecs::DecodePsd;
        case ImageTypeRaw:
            return ImageCodecs::DecodeRaw;
        default:
            return nullptr;
        }
    };
    // The named type first, but only when the content does not plainly say
    // it is something else (a PNG named .jpg decodes as PNG).
    const ImageType detected = ImageCodecs::DetectImageType(data, size);
    const int first = (detected != ImageTypeUnknown) ? detected : type;
    if (Decoder d = decoderFor(first)) {
        if (d(data, size, *this)) {
            m_decodedType = first;
            return true;
        }
        // Whatever the failed decoder left in the image must not reach the next attempt or the
        // caller.
        Destroy();
    }
    // Then by content: a TIFF container that libtiff cannot show may be a
    // camera raw, and files without a known signature may be raws too.
    if (first != ImageTypeRaw && (detected == ImageTypeTiff || detected == ImageTypeUnknown)) {
        if (ImageCodecs::DecodeRaw(data, size, *this)) {
            m_decodedType = ImageTypeRaw;
            return true;
        }
        Destroy();
    }
    return false;
}

// ---------------------------------------------------------------------------
// BMP output

QByteArray CxImage::EncodeBmp() const
{
    // Builds the whole file in one array, so the pixels exist twice while it lives. The 54 bytes
    // in front are the 14-byte file header and the 40-byte information header: a 2 x 2 image has a
    // stride of 8, 16 pixel bytes and a total of 70.
    if (!IsImageValid())
        return {};
    QByteArray out;
    const std::uint64_t total = 54 + m_bits.Size();
    if (total > 0x7FFFFFFF)
        return {};
    out.resize(qsizetype(total));
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    // The fields not set below stay zero, among them the compression field, where 0 means
    // uncompressed.
    std::memset(p, 0, 54);
    p[0] = 'B';
    p[1] = 'M';
    PutLe<std::uint32_t>(p + 2, std::uint32_t(total));
    PutLe<std::uint32_t>(p + 10, 54);
    PutLe<std::uint32_t>(p + 14, 40);
    PutLe<std::int32_t>(p + 18, m_width);
    // A positive height tells BMP readers that the rows run bottom-up, which is how the block is
    // stored; that is why the pixels can be copied without reordering.
    PutLe<std::int32_t>(p + 22, m_height);
    PutLe<std::uint16_t>(p + 26, 1);
    PutLe<std::uint16_t>(p + 28, 24);
    PutLe<std::uint32_t>(p + 34, std::uint32_t(m_bits.Size()));
    std::memcpy(p + 54, m_bits.Data(), m_bits.Size());
    return out;
}

// Writes the same bytes as EncodeBmp, but passes the header and the pixel block as two separate
// views, so no second copy of the pixels is made here. Its size limit is the full 32-bit field,
// higher than that of EncodeBmp.
bool CxImage::SaveImageFile(const QString& path, int type) const
{
    if (!IsImageValid() || type != ImageTypeBmp || path.isEmpty())
        return false;
    const std::uint64_t total = 54 + m_bits.Size();
    if (total > 0xFFFFFFFFu)
        return false; // the BMP size fields are 32 bits
    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe<std::uint32_t>(header + 2, std::uint32_t(total));
    PutLe<std::uint32_t>(header + 10, 54);
    PutLe<std::uint32_t>(header + 14, 40);
    PutLe<std::int32_t>(header + 18, m_width);
    PutLe<std::int32_t>(header + 22, m_height);
    PutLe<std::uint16_t>(header + 26, 1);
    PutLe<std::uint16_t>(header + 28, 24);
    PutLe<std::uint32_t>(header + 34, std::uint32_t(m_bits.Size()));

    // Whole-file write: a new file beside the target, named only when every
    // byte is written and then renamed over it, so a failed save leaves the
    // previous wallpaper intact and an interrupted one leaves nothing behind.
    return FileSystem::WriteFileAtomic(
        path,
        QList<QByteArrayView>{QByteArrayView(reinterpret_cast<const char*>(header), 54),
                              QByteArrayView(reinterpret_cast<const char*>(m_bits.Data()), qsizetype(m_bits.Size()))});
}

// ---------------------------------------------------------------------------
// Pixels

RgbQuad CxImage::GetImagePixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    const std::uint8_t* p = GetRowBits(y) + std::size_t(x) * 3;
    // Without a plane the fourth byte is 0, whereas GetImageAlpha reports 255 for the same pixel;
    // code that needs the opacity should ask that function.
    return RgbQuad{p[0], p[1], p[2], m_alpha.empty() ? std::uint8_t(0) : GetAlphaRow(y)[x]};
}

void CxImage::SetImagePixel(int x, int y, RgbQuad color, bool setAlpha)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = GetRowBits(y) + std::size_t(x) * 3;
    p[0] = color.rgbBlue;
    p[1] = color.rgbGreen;
    p[2] = color.rgbRed;
    if (setAlpha && !m_alpha.empty())
        GetAlphaRow(y)[x] = color.rgbReserved;
}

void CxImage::SetImagePixelColorRef(int x, int y, ColorRef color)
{
    // The default setAlpha of false applies, so an existing alpha value stays as it is.
    SetImagePixel(x, y, ColorRefToRgbQuad(color));
}

void CxImage::BlendImagePixel(int x, int y, RgbQuad color, float weight)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // The two weights add up to 256, so the result stays within a byte: colour 200 over 100 at
    // weight 0.5 gives a = 128 and (25600 + 12800) >> 8 = 150. Weight 1 gives a = 256 and thus
    // exactly the new colour.
    int a = int(weight * 256.0f);
    a = std::clamp(a, 0, 256);
    std::uint8_t* p = GetRowBits(y) + std::size_t(x) * 3;
    p[0] = std::uint8_t((color.rgbBlue * a + p[0] * (256 - a)) >> 8);
    p[1] = std::uint8_t((color.rgbGreen * a + p[1] * (256 - a)) >> 8);
    p[2] = std::uint8_t((color.rgbRed * a + p[2] * (256 - a)) >> 8);
}

bool CxImage::CreateAlphaPlane()
{
    if (!IsImageValid())
        return false;
    // A new plane starts fully opaque, so adding one does not change how the image looks. An
    // existing plane is not reset, which makes repeated calls harmless.
    if (m_alpha.empty())
        m_alpha.assign(std::size_t(m_width) * std::size_t(m_height), 255);
    return true;
}

std::uint8_t CxImage::GetImageAlpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_alpha.empty() ? 255 : GetAlphaRow(y)[x];
}

void CxImage::SetImageAlpha(int x, int y, std::uint8_t alpha)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_alpha.empty())
        return;
    GetAlphaRow(y)[x] = alpha;
}

// With tolerance 255 all rows are painted in parallel; otherwise the area connected to the seed is
// filled span by span on the calling thread. Pixels connect through their left, right, upper and
// lower neighbours, not diagonally. Each is compared with the seed's colour and not with its
// neighbour's, so the fill cannot creep along a gradient.
void CxImage::FloodFillImage(int x, int y, RgbQuad color, std::uint8_t tolerance, std::uint8_t opacity,
                             std::uint8_t alpha)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // The upper half of the range is raised by one so that 255 reaches the full weight of 256,
    // while 0 to 127 stay as they are. Opacity 128 becomes 129, and 255 painted over 0 gives (255
    // x 129) >> 8 = 128.
    const int a = opacity + (opacity > 127 ? 1 : 0); // 255 -> 256: the exact colour
    const auto paint = [&](std::uint8_t* p) {
        if (a >= 256) {
            p[0] = color.rgbBlue;
            p[1] = color.rgbGreen;
            p[2] = color.rgbRed;
        } else {
            p[0] = std::uint8_t((color.rgbBlue * a + p[0] * (256 - a)) >> 8);
            p[1] = std::uint8_t((color.rgbGreen * a + p[1] * (256 - a)) >> 8);
            p[2] = std::uint8_t((color.rgbRed * a + p[2] * (256 - a)) >> 8);
        }
    };
    const bool hasAlpha = !m_alpha.empty();
    if (tolerance == 255) {
        // Every pixel lies within the tolerance: fill the whole image.
        ParallelRows(m_height, 64, [&](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                std::uint8_t* p = GetRowBits(row);
                // An opaque grey has three equal bytes, so a row can be set in one call. The
                // length is the pixel bytes only, which leaves the padding alone.
                if (a >= 256 && color.rgbBlue == color.rgbGreen && color.rgbGreen == color.rgbRed) {
                    std::memset(p, color.rgbBlue, std::size_t(m_width) * 3);
                } else {
                    for (int i = 0; i < m_width; ++i, p += 3)
                        paint(p);
                }
                if (hasAlpha)
                    std::memset(GetAlphaRow(row), alpha, std::size_t(m_width));
            }
        });
        return;
    }
    // A connected area around the seed: scan-line fill over a visited map.
    const std::uint8_t* seed = GetRowBits(y) + std::size_t(x) * 3;
    // Copied by value, because the fill soon paints over the seed pixel itself.
    const std::uint8_t s0 = seed[0], s1 = seed[1], s2 = seed[2];
    const auto within = [&](const std::uint8_t* p) {
        // With tolerance 10 and a seed channel of 100, values from 90 to 110 pass; all three
        // channels must pass.
        return std::abs(p[0] - s0) <= tolerance && std::abs(p[1] - s1) <= tolerance && std::abs(p[2] - s2) <= tolerance;
    };
    // The map is what ends the fill: a painted pixel may still lie within the tolerance and would
    // otherwise be taken again. Only visited pixels have been painted, so the tolerance test on an
    // unseen pixel reads its original colour.
    std::vector<std::uint8_t> visited(std::size_t(m_width) * std::size_t(m_height), 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        std::uint8_t* row = GetRowBits(sy);
        std::uint8_t* seen = visited.data() + std::size_t(sy) * m_width;
        // Neighbours are pushed without a colour test, and the same pixel can be pushed from the
        // span above and the one below. Both cases are sorted out here, when the entry is popped.
        if (seen[sx] || !within(row + std::size_t(sx) * 3))
            continue;
        int left = sx, right = sx;
        // Widens the span to both sides until the image edge, a visited pixel or a colour outside
        // the tolerance.
        while (left > 0 && !seen[left - 1] && within(row + std::size_t(left - 1) * 3))
            --left;
        while (right + 1 < m_width && !seen[right + 1] && within(row + std::size_t(right + 1) * 3))
            ++right;
        for (int i = left; i <= right; ++i) {
            seen[i] = 1;
            for (int ny : {sy - 1, sy + 1}) {
                if (ny >= 0 && ny < m_height && !visited[std::size_t(ny) * m_width + i])
                    stack.emplace_back(i, ny);
            }
        }
        // Paint after the walk of this span so that the tolerance is judged
        // on the original colours.
        for (int i = left; i <= right; ++i) {
            paint(row + std::size_t(i) * 3);
            if (hasAlpha)
                GetAlphaRow(sy)[i] = alpha;
        }
    }
}

void CxImage::DrawImageLine(int x1, int x2, int y1, int y2, RgbQuad color, bool setAlpha)
{
    // Bresenham, both end points included.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        // SetImagePixel does the clipping, so the walk runs its full length even where the line
        // lies outside the image.
        SetImagePixel(x, y, color, setAlpha);
        if (x == x2 && y == y2)
            break;
        const int e2 = 2 * err;
        // Both tests use the e2 taken before either update, so one pass may step in x and in y,
        // which makes a diagonal move.
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CxImage::NegateImage()
{
    ParallelRows(m_height, 64, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            std::uint8_t* p = GetRowBits(row);
            // Counts the pixel bytes, not the stride: the padding has to stay zero, as it is
            // written to the BMP file.
            for (int i = 0, n = m_width * 3; i < n; ++i)
                p[i] = std::uint8_t(255 - p[i]);
        }
    });
}

void CxImage::ThresholdImage(int level)
{
    ParallelRows(m_height, 64, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            std::uint8_t* p = GetRowBits(row);
            for (int i = 0; i < m_width; ++i, p += 3) {
                // The weights add up to 1024, so white gives exactly 255. Pure red gives (306 x
                // 255) >> 10 = 76: white at level 75, black at level 76, as the comparison is
                // strict. A level of 255 or more turns everything black, a negative one everything
                // white.
                const int grey = (306 * p[2] + 601 * p[1] + 117 * p[0]) >> 10;
                const std::uint8_t v = grey > level ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            }
        }
    });
}

// ---------------------------------------------------------------------------
// QImage conversions

bool CxImage::CreateImageFromBitmap(const QImage& bitmap)
{
    Destroy();
    if (bitmap.isNull())
        return false;
    const bool withAlpha = bitmap.hasAlphaChannel();
    // Both formats hold a pixel as one 32-bit value 0xAARRGGBB, so a single loop can read either.
    // ARGB32 is the form that is not premultiplied.
    const QImage src = bitmap.convertToFormat(withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!Create(src.width(), src.height()))
        return false;
    // The plane must exist before the workers start, since they write to it through GetAlphaRow.
    if (withAlpha)
        CreateAlphaPlane();
    ParallelRows(m_height, 64, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(m_height - 1 - row));
            std::uint8_t* d = GetRowBits(row);
            std::uint8_t* a = withAlpha ? GetAlphaRow(row) : nullptr;
            for (int i = 0; i < m_width; ++i, d += 3) {
                const std::uint32_t v = s[i];
                d[0] = std::uint8_t(v);
                d[1] = std::uint8_t(v >> 8);
                d[2] = std::uint8_t(v >> 16);
                if (a)
                    a[i] = std::uint8_t(v >> 24);
            }
        }
    });
    return true;
}

QImage CxImage::MakeImageBitmap() const
{
    if (!IsImageValid())
        return {};
    QImage out(m_width, m_height, QImage::Format_RGB888);
    if (out.isNull())
        return {};
    ParallelRows(m_height, 64, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const std::uint8_t* s = GetRowBits(m_height - 1 - row);
            // The row pointer is fetched anew for each row because QImage pads its rows on its own
            // terms. out is shared with no other QImage, so scanLine does not detach and the
            // workers write to the same buffer, each to its own rows.
            std::uint8_t* d = out.scanLine(row);
            for (int i = 0; i < m_width; ++i, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
    });
    return out;
}

void CxImage::DrawImageToDC(QPainter& painter, int x, int y) const
{
    if (!IsImageValid() || !painter.device())
        return;
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const QRect placed(x, y, m_width, m_height);
    // The device rectangle is in device pixels, so it can be cut against the image only while the
    // painter has no transform. Under a scale or a rotation the whole image is converted and the
    // painter does the clipping.
    const QRect visible = painter.transform().isIdentity() ? (device & placed) : placed;
    if (visible.isEmpty())
        return;
    // Convert only the part that lands on the device: the calendar paints a
    // small window of a 25-megapixel canvas.
    QImage part(visible.width(), visible.height(), QImage::Format_RGB888);
    if (part.isNull())
        return;
    // Offset of the visible part inside the image. Drawn at x = -10 on a device 50 wide, a
    // 100-wide image is visible from 0 to 49, so left is 10.
    const int left = visible.left() - x;
    const int top = visible.top() - y;
    for (int row = 0; row < part.height(); ++row) {
        // top + row counts from the top of the image and is turned into a bottom-up row: at height
        // 100 with top = 20, the first line of the part reads row 79.
        const std::uint8_t* s = GetRowBits(m_height - 1 - (top + row)) + std::size_t(left) * 3;
        std::uint8_t* d = part.scanLine(row);
        for (int i = 0; i < part.width(); ++i, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    painter.drawImage(visible.topLeft(), part);
}
