// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/core/EdgeRect.h"

class QPainter;

// The image class of the wallpaper engine: 24-bit pixels, optionally with an
// 8-bit alpha plane.
//
// Storage: blue, green, red bytes per pixel, rows stored bottom-up and each
// padded to a multiple of 4 bytes - exactly the pixel block of a 24-bit BMP, so
// saving the wallpaper is one header and one block write. Every pixel
// operation counts y from the BOTTOM row (y = 0 is the lowest row on screen).
// The alpha plane, when present, is one byte per pixel, rows bottom-up,
// unpadded (width bytes per row).
//
// Decoding refuses any image above ImagePixelBudget pixels (250 megapixels,
// about 750 MB of pixels) or wider or higher than ImageMaxSide, as if it were
// undecodable, before allocating anything for it.
//
// Files from outside are hostile input. LoadImageFile opens without
// blocking and reads only a regular file (a FIFO, device or socket fails at
// once) of at most ImageFileMaxBytes; nothing is memory-mapped, so another
// program truncating the file meanwhile makes at worst a failed decode,
// never a signal. Every decoder ends within a bound of time and memory set
// by the output size, not by the file's tricks:
// - BMP, GIF (first frame only), PSD (the flattened composite): one pass
//   over the file and the pixels; no memory beyond the image.
// - JPEG: before decoding, a walk over the markers refuses more than
//   JpegMaxScans scans, scans that together pass over the image's blocks
//   more than JpegMaxScanPasses times, and a multi-scan (progressive) file
//   whose coefficients would take more than JpegMaxCoefficientBytes;
//   libjpeg's own memory is capped alike (max_memory_to_use). A large file
//   is read whole; decoded on several threads, each strip is given only
//   the tables, frame and scan headers, a few kilobytes whatever the
//   file's application segments hold. A file whose data end early is
//   refused; one that lacks only its closing marker is shown.
// - PNG: one pass over the rows; at most PngMaxAncillaryChunks ancillary
//   chunks of at most PngMaxChunkBytes each (decompressed); the chunks
//   after the pixels are not read. Interlaced with alpha: 4 bytes a pixel.
// - MNG, JNG: the first frame; the stream reads as ended after it and no
//   playback is cached, so a looping animation ends; libmng's memory is
//   capped at 3 x ImagePixelBudget bytes.
// - TIFF: the first directory; a 4-byte-a-pixel buffer, and no single
//   libtiff buffer above TiffMaxSingleAllocBytes.
// - JPEG 2000: at most 2 x ImagePixelBudget component samples (4 bytes
//   each).
// - Camera raw: LibRaw's memory capped at RawMaxMemoryMegabytes.
//
// Threads: an image is used by one thread at a time. Long operations
// (resampling, rotation, fills, negation, thresholding, conversions, the
// pixel matrix, BMP decoding) split their rows over worker threads
// internally; the result never depends on the number of threads. Every
// function may be called from a worker thread (the compositor runs on the
// update worker).

// The image types; the first five are what a file extension can name.
enum ImageType : int
{
    ImageTypeUnknown = 0, // also "detect from the content"
    ImageTypeBmp = 1,
    ImageTypeGif = 2,
    ImageTypeJpeg = 3,
    ImageTypePng = 4,
    ImageTypeTiff = 5,
    ImageTypeJpeg2000 = 6,
    ImageTypeMng = 7,
    ImageTypeJng = 8,
    ImageTypePsd = 9,
    ImageTypeRaw = 10,
};

// 0x00BBGGRR, as the stored colour settings hold it.
using ColorRef = std::uint32_t;
constexpr ColorRef MakeColorRef(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
constexpr int ColorRefRed(ColorRef c)
{
    return int(c & 0xFF);
}
constexpr int ColorRefGreen(ColorRef c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int ColorRefBlue(ColorRef c)
{
    return int((c >> 16) & 0xFF);
}

// One pixel as blue, green, red and a fourth byte (alpha where the image has
// an alpha plane, otherwise 0). Same byte order as the pixel matrix elements.
struct RgbQuad
{
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};
RgbQuad ColorRefToRgbQuad(ColorRef color);
constexpr RgbQuad MakeRgbQuad(int r, int g, int b, int a = 0)
{
    return RgbQuad{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)};
}

inline constexpr std::int64_t ImagePixelBudget = 250'000'000;
inline constexpr int ImageMaxSide = 1 << 20;
// The decoders' bounds (see above).
inline constexpr std::int64_t ImageFileMaxBytes = std::int64_t(1) << 30;
inline constexpr int JpegMaxScans = 500;
inline constexpr std::int64_t JpegMaxScanPasses = 32;
inline constexpr std::int64_t JpegMaxCoefficientBytes = std::int64_t(512) << 20;
inline constexpr std::int64_t JpegMemorySlackBytes = std::int64_t(64) << 20;
inline constexpr int PngMaxAncillaryChunks = 1000;
inline constexpr std::size_t PngMaxChunkBytes = 8'000'000;
inline constexpr std::int64_t TiffMaxSingleAllocBytes = 4 * ImagePixelBudget;
inline constexpr unsigned RawMaxMemoryMegabytes = 1024;

// Given a picture's own size, the smallest size a caller needs of it (an
// empty size: the whole picture).
using ImageSizeNeed = std::function<QSize(QSize fullSize)>;

class CxImage
{
  public:
    // An empty image (no pixels). The type argument is accepted for the
    // kit's "type 0" construction and is otherwise unused.
    explicit CxImage(int type = ImageTypeUnknown);
    // Independent deep copy: pixels and alpha plane.
    CxImage(const CxImage& other);
    CxImage& operator=(const CxImage& other);
    CxImage(CxImage&& other) noexcept;
    CxImage& operator=(CxImage&& other) noexcept;
    ~CxImage();

    // A new width x height pixel block (bpp must be 24). The pixels are NOT
    // initialised; fill them at once. False (and an empty image) for a size
    // of zero, a negative size or one above the pixel budget.
    bool Create(int width, int height, int bpp = 24);
    // The same, every pixel black. A large image costs no memory until it is
    // written (a wallpaper canvas made before the photo is shrunk).
    bool CreateBlack(int width, int height);
    void Destroy();

    bool IsImageValid() const { return m_width > 0; }
    int GetImageWidth() const { return m_width; }
    int GetImageHeight() const { return m_height; }
    int GetImageBpp() const { return IsImageValid() ? 24 : 0; }

    // Loads a file with the given type (usually from
    // GetImageTypeFromExtension), then by content: when the first bytes name
    // a known format (BMP, JPEG, PNG, GIF, TIFF, JPEG 2000, MNG, JNG, PSD)
    // that format decodes it whatever the type says, so a PNG named .jpg
    // loads; camera raws are recognised by trying the raw decoder. Animated
    // files give their first frame. False when the file cannot be read or
    // decoded; the image is then left empty. Images are held at 24 bits:
    // transparent pixels are composed over black, no alpha plane is kept.
    bool LoadImageFile(const QString& path, int type = ImageTypeUnknown);
    // The same for a caller that shows the picture smaller: need gets the
    // picture's own size and returns the smallest size wanted of it. A JPEG
    // is then decoded at the smallest of 1/2, 1/4 and 1/8 of its size that
    // is at least that large in both directions (other formats load whole).
    // fullSize receives the picture's own size, whatever size was decoded.
    bool LoadImageFile(const QString& path, int type, const ImageSizeNeed& need, QSize& fullSize);
    // Decodes from memory, as LoadImageFile.
    bool LoadImageData(const std::uint8_t* data, std::size_t size, int type = ImageTypeUnknown);
    // The type that the last successful load decoded (by content).
    int GetDecodedType() const { return m_decodedType; }

    // Images are always held at 24 bits; true when valid and bpp is 24.
    bool IncreaseImageBitDepth(int bpp);

    // Writes a Windows BMP (14-byte file header, 40-byte information header,
    // 24 bits, rows bottom-up padded to 4 bytes) to a new file in the same
    // folder, named only when complete, and renames it over the path (an
    // interrupted save leaves no temporary file). Only ImageTypeBmp is
    // supported. False on any failure; an existing file is then unchanged.
    bool SaveImageFile(const QString& path, int type = ImageTypeBmp) const;
    // The BMP file bytes SaveImageFile writes.
    QByteArray EncodeBmp() const;

    // Fills the area around (x, y) (y from the bottom) whose colour lies
    // within the tolerance of that pixel's colour, per channel, with the
    // colour at the given opacity; with tolerance 255 that is the whole image.
    // Where the image has an alpha plane the filled pixels get the alpha.
    void FloodFillImage(int x, int y, RgbQuad color, std::uint8_t tolerance = 255, std::uint8_t opacity = 255,
                        std::uint8_t alpha = 255);

    // Resamples in place to newWidth x newHeight.
    // Mode 0: when both sides shrink, an area average: target pixel i covers
    // the source interval [i w / nw, (i + 1) w / nw) and is the mean of the
    // source pixels weighted by their exact overlap; otherwise bilinear
    // between the two source pixels around position (i + 0.5) w / nw - 0.5
    // (clamped to the image), per axis. Mode 1: nearest pixel, source
    // floor((i + 0.5) w / nw). Weights are precomputed per target column and
    // row in 14-bit fixed point summing exactly to 1; the vertical pass keeps
    // 8 extra bits and each pass rounds to nearest, so a constant image
    // stays constant and the same size is the identity (an axis whose size
    // is kept is copied exactly). The alpha plane is resampled alike.
    // False for a size of zero or above the budget (image unchanged).
    bool ResampleImage(int newWidth, int newHeight, int mode = 0);
    // The same into another image, leaving this one as it is (no copy of
    // the source is made). False, with out empty, where ResampleImage fails.
    bool ResampleImageInto(CxImage& out, int newWidth, int newHeight, int mode = 0) const;

    // x from the left, y from the BOTTOM row. Outside the image reads give
    // black (alpha 0) and writes are ignored. rgbReserved carries the alpha
    // value where the image has an alpha plane (0 otherwise).
    RgbQuad GetImagePixel(int x, int y) const;
    // Sets the colour; the alpha too when setAlpha and there is a plane.
    void SetImagePixel(int x, int y, RgbQuad color, bool setAlpha = false);
    void SetImagePixelColorRef(int x, int y, ColorRef color);
    // Each channel becomes (colour x a + old x (256 - a)) >> 8 with
    // a = trunc(weight x 256), weight clamped to 0..1. The alpha plane is
    // left as it is.
    void BlendImagePixel(int x, int y, RgbQuad color, float weight);

    // Alpha plane: CreateAlphaPlane makes one of 255 (keeps an existing one).
    bool CreateAlphaPlane();
    bool HasAlphaPlane() const { return !m_alpha.empty(); }
    std::uint8_t GetImageAlpha(int x, int y) const; // 255 without a plane, 0 outside
    void SetImageAlpha(int x, int y, std::uint8_t alpha);

    // A one-pixel line from (x1, y1) to (x2, y2), both end points drawn
    // (arguments in the kit's order: x1, x2, y1, y2; y from the bottom).
    // Points outside the image are skipped. With setAlpha the line's pixels
    // get color.rgbReserved as alpha where the image has a plane.
    void DrawImageLine(int x1, int x2, int y1, int y2, RgbQuad color, bool setAlpha = false);

    // Turns the image by angle degrees, positive clockwise as displayed, into
    // its enlarged bounding box: w' = ceil(w |cos| + h |sin| - 0.001), h'
    // likewise, the centres kept on each other. Bilinear; the area outside
    // the turned image is transparent (the image gets an alpha plane; outside
    // pixels are black with alpha 0, the edge alpha is interpolated).
    // Multiples of 90 degrees turn exactly (no interpolation, no alpha plane
    // added); 0 leaves the image as it is.
    bool RotateImage(float angle);

    // c := 255 - c on the three channels.
    void NegateImage();
    // Grey (306 R + 601 G + 117 B) >> 10 above level becomes white, the rest
    // black.
    void ThresholdImage(int level);

    // Conversions for display and text drawing (QImage is top-down).
    // CreateImageFromBitmap takes any QImage; an alpha channel becomes the
    // alpha plane (colours are not premultiplied).
    bool CreateImageFromBitmap(const QImage& bitmap);
    QImage MakeImageBitmap() const; // Format_RGB888, no alpha
    // Paints the image with its top-left corner at (x, y); only the part
    // that falls inside the painter's device is converted.
    void DrawImageToDC(QPainter& painter, int x, int y) const;

    // Fast row access for pixel code. Row y counted from the bottom: 3 bytes
    // per pixel (B, G, R), GetRowStride() bytes apart. No bounds checks.
    std::uint8_t* GetRowBits(int y) { return m_bits.Data() + std::size_t(y) * m_stride; }
    const std::uint8_t* GetRowBits(int y) const { return m_bits.Data() + std::size_t(y) * m_stride; }
    std::uint8_t* GetAlphaRow(int y) { return m_alpha.data() + std::size_t(y) * m_width; }
    const std::uint8_t* GetAlphaRow(int y) const { return m_alpha.data() + std::size_t(y) * m_width; }
    int GetRowStride() const { return m_stride; }
    std::uint8_t* GetBits() { return m_bits.Data(); }
    const std::uint8_t* GetBits() const { return m_bits.Data(); }
    std::size_t GetBitsSize() const { return m_bits.Size(); }

  private:
    bool LoadImageFileAtSize(const QString& path, int type, const ImageSizeNeed& need, QSize& fullSize);
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_decodedType = ImageTypeUnknown;
    // The pixel block: allocated without being cleared, since every writer
    // fills it at once (a 25-megapixel canvas is 75 MB to clear for nothing).
    class PixelBlock
    {
      public:
        PixelBlock() = default;
        ~PixelBlock();
        PixelBlock(const PixelBlock& other);
        PixelBlock& operator=(const PixelBlock& other);
        PixelBlock(PixelBlock&& other) noexcept;
        PixelBlock& operator=(PixelBlock&& other) noexcept;
        void Allocate(std::size_t size); // throws std::bad_alloc
        // All zero bytes; a large block is not written to clear it, so its
        // pages take memory only once something is drawn into them.
        void AllocateZeroed(std::size_t size); // throws std::bad_alloc
        void Clear();
        std::uint8_t* Data() { return m_data; }
        const std::uint8_t* Data() const { return m_data; }
        std::size_t Size() const { return m_size; }
        bool Empty() const { return m_size == 0; }

      private:
        void Take(std::size_t size, bool zeroed);
        // Large blocks are mapped from the system and given back when freed,
        // so a program that keeps running does not keep the memory of the
        // pictures it once composed; small ones come from the heap.
        std::uint8_t* m_data = nullptr;
        std::size_t m_size = 0;
        bool m_mapped = false;
    };
    PixelBlock m_bits;
    std::vector<std::uint8_t> m_alpha;
};

// Worker threads used by the image operations: 0 (the default) means one per
// core. Results are identical for every setting.
void SetImageThreadCount(int count);
int GetImageThreadCount();

// The type named by the text from the path's last dot, lower-cased: ".bmp" 1,
// ".gif" 2, ".jpg"/".jpeg" 3, ".png" 4; anything else (or no dot) 0.
ImageType GetImageTypeFromExtension(const QString& path);

// The largest rectangle of the source's aspect at the top-left of bounds,
// halves rounded away from zero (see the compositor).
void FitRectKeepAspect(EdgeRect& out, const EdgeRect& bounds, const EdgeRect& source);

// Truncated means of red, green and blue over all pixels; black when empty.
ColorRef ComputeAverageColor(const CxImage& image);

// The effects' pixel matrix: width columns of height pixels in one block;
// [x][y] is the pixel at column x and row y counted from the TOP.
struct PixelMatrix
{
    std::vector<RgbQuad> block;
    std::vector<RgbQuad*> columns;
    int width = 0;
    int height = 0;
    RgbQuad* operator[](int x) { return columns[std::size_t(x)]; }
    const RgbQuad* operator[](int x) const { return columns[std::size_t(x)]; }
    bool IsNull() const { return columns.empty(); }
};
// Empty (isNull) when the size is not positive or above the budget.
PixelMatrix AllocPixelMatrix(int width, int height);
// Fills [x][y] from the image (alpha 0 without an alpha plane). Only the
// columns and rows that both hold are read.
void ReadPixelMatrix(const CxImage& image, PixelMatrix& matrix, int width, int height);
// Writes the colours back (the alpha byte is ignored).
void WritePixelMatrix(CxImage& image, const PixelMatrix& matrix, int width, int height);

// Copies every source pixel (j, i) to target (x + j, y + i), rows from the
// bottom, with its alpha where the target has an alpha plane; pixels outside
// the target are skipped.
void PasteImageWithAlpha(CxImage& target, const CxImage& source, int x, int y);
// Copies the block of |right - left| columns and |bottom - top| rows whose
// lower-left source pixel is (rect.left, rect.bottom), bottom-up rows, to the
// target with its lower-left pixel at (x, y); colours only; pixels outside
// either image are skipped.
void CopyImageRect(const EdgeRect& rect, CxImage& target, const CxImage& source, int x, int y);
// Grey (128, 128, 128) in the first and last column of the block over its
// rows, and in the row just above and just below it over its columns (rows
// from the bottom, end values exclusive).
void DrawGreyFrame(CxImage& image, int firstColumn, int endColumn, int firstRow, int endRow);
// The framed photo of the Collage style: a (pw + 32) x (ph + 32) light grey
// card with an alpha plane, the source resampled (in place, mode 0) to
// pw x ph in its middle, a grey outline, turned by (random() mod 60) - 30
// degrees. Draws exactly one random number.
bool MakeFramedPhoto(CxImage& photo, CxImage& source, int pw, int ph, const std::function<int()>& random);
// Blends the photo onto the canvas with its lower-left pixel at column x and
// row y from the bottom, each pixel weighted by its alpha / 255.
void BlendImageAt(const CxImage& photo, CxImage& canvas, int x, int y);
