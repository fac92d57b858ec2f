// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A TIFF from a scanner or camera, and a PNG with an eXIf chunk, say how
// their picture is to be turned, as a JPEG's EXIF block does: the loader
// shows every orientation upright, pixel for pixel, on one thread and on
// many, as ImageMagick's `convert -auto-orient` shows the TIFF. A 16-bit CMYK TIFF
// (which libtiff's own RGBA reader refuses) shows the colours of its inks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tiffio.h>

#include "platform/image/Image.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/platform/image/OrientedPictures.h"

namespace {

class TiffAndPngPictures : public ::testing::Test
{
  protected:
    void TearDown() override { SetImageThreadCount(0); }
    QTemporaryDir m_dir;
};

CxImage FromQImage(const QImage& image)
{
    CxImage result;
    EXPECT_TRUE(result.CreateImageFromBitmap(image));
    return result;
}

// An 8-bit RGB TIFF of the picture, written by libtiff, with its
// orientation tag (none for 0).
QString WriteTiff(const QString& path, const QImage& picture, int orientation)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return path;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(rgb.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(rgb.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    if (orientation != 0)
        TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    for (int y = 0; y < rgb.height(); ++y)
        EXPECT_EQ(TIFFWriteScanline(tif, const_cast<uchar*>(rgb.constScanLine(y)), std::uint32_t(y), 0), 1);
    TIFFClose(tif);
    return path;
}

// The chunks of a PNG of the picture, as Qt writes it: the signature and
// header, the rest up to IEND (the pixels), and IEND.
struct PngParts
{
    QByteArray header;
    QByteArray pixels;
    QByteArray end;
};

PngParts SplitPng(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"));
    const qsizetype afterHeader = 8 + 4 + 4 + 13 + 4;
    const qsizetype iend = png.size() - 12;
    EXPECT_EQ(png.mid(iend + 4, 4), "IEND");
    return {png.left(afterHeader), png.mid(afterHeader, iend - afterHeader), png.mid(iend)};
}

// Where a PNG's eXIf chunk lies: right after the header, or after the pixels
// (as the extensions of PNG 1.5 allow and some tools write it).
enum class ExifPlace
{
    BeforePixels,
    AfterPixels,
};

// A PNG of the picture with an eXIf chunk (the TIFF structure of an EXIF
// block) where `place` says.
QByteArray PngWithExif(const QImage& picture, int orientation, bool bigEndian,
                       ExifPlace place = ExifPlace::BeforePixels)
{
    const PngParts png = SplitPng(picture);
    const QByteArray exif = Chunk("eXIf", ExifBody(orientation, bigEndian).mid(6));
    return place == ExifPlace::BeforePixels ? png.header + exif + png.pixels + png.end
                                            : png.header + png.pixels + exif + png.end;
}

// ImageMagick's upright picture of the file, or a null image when convert
// is not there.
QImage AutoOriented(const QString& path)
{
    if (QStandardPaths::findExecutable("convert").isEmpty())
        return {};
    QProcess convert;
    convert.start("convert", {path, "-auto-orient", "ppm:-"});
    EXPECT_TRUE(convert.waitForFinished(30000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return QImage::fromData(convert.readAllStandardOutput(), "PPM");
}

} // namespace

TEST_F(TiffAndPngPictures, EveryOrientationOfATiffOrAPngIsShownUpright)
{
    // Odd sides: the middle row and column of a flip stay in place.
    const int w = 37, h = 53;
    const QImage upright = Upright(w, h);
    const CxImage expected = FromQImage(upright);
    const bool haveConvert = !QStandardPaths::findExecutable("convert").isEmpty();
    if (!haveConvert)
        ADD_FAILURE() << "ImageMagick's convert is missing (scripts/setup installs it)";
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
        const QImage stored = Stored(upright, orientation);
        // ImageMagick 6.9 shows a PNG as stored, whatever its eXIf chunk
        // says: the TIFF alone is held against it.
        const struct
        {
            const char* name;
            QString path;
            bool magickTurnsIt;
        } files[] = {
            {"TIFF", WriteTiff(m_dir.filePath("scan.tif"), stored, orientation), true},
            {"PNG, eXIf II", WriteFile(m_dir, "shot.png", PngWithExif(stored, orientation, false)), false},
            {"PNG, eXIf MM", WriteFile(m_dir, "shot-mm.png", PngWithExif(stored, orientation, true)), false},
            {"PNG, eXIf II after the pixels",
             WriteFile(m_dir, "after.png", PngWithExif(stored, orientation, false, ExifPlace::AfterPixels)), false},
            {"PNG, eXIf MM after the pixels",
             WriteFile(m_dir, "after-mm.png", PngWithExif(stored, orientation, true, ExifPlace::AfterPixels)), false},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            for (int threads : {1, 8}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads");
                SetImageThreadCount(threads);
                CxImage image;
                ASSERT_TRUE(image.LoadImageFile(file.path, ImageTypeUnknown));
                EXPECT_TRUE(SameImage(image, expected));
                QSize fullSize;
                CxImage sized;
                ASSERT_TRUE(sized.LoadImageFile(
                    file.path, ImageTypeUnknown, [](QSize full) { return full / 2; }, fullSize));
                EXPECT_EQ(fullSize, QSize(w, h));
            }
            if (haveConvert && file.magickTurnsIt) {
                const QImage magick = AutoOriented(file.path);
                ASSERT_FALSE(magick.isNull());
                EXPECT_TRUE(SameImage(FromQImage(magick), expected)) << "convert -auto-orient shows it otherwise";
            }
        }
    }
}

// An eXIf chunk after the pixels that is broken, or a file that is damaged
// after its pixels, never costs the picture: it shows as the first eXIf
// chunk says, or as stored when there is none that can be read. Only the
// first eXIf chunk counts, before the pixels or after them, as libpng keeps
// only the first.
TEST_F(TiffAndPngPictures, ABrokenEXifChunkAfterThePixelsLeavesThePictureWhole)
{
    const int w = 37, h = 53;
    const QImage upright = Upright(w, h);
    const QImage stored = Stored(upright, 6);
    const PngParts png = SplitPng(stored);
    const QByteArray exif6 = Chunk("eXIf", ExifBody(6, false).mid(6));
    const QByteArray exif3 = Chunk("eXIf", ExifBody(3, true).mid(6));
    QByteArray badCrc = exif6;
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x55);
    const struct
    {
        const char* name;
        QByteArray file;
        QImage shown;
    } cases[] = {
        {"eXIf with a wrong checksum", png.header + png.pixels + badCrc + png.end, stored},
        {"eXIf of two bytes", png.header + png.pixels + Chunk("eXIf", "MM") + png.end, stored},
        {"eXIf with no byte order", png.header + png.pixels + Chunk("eXIf", QByteArray(40, 'x')) + png.end, stored},
        {"eXIf whose entries point past its end",
         png.header + png.pixels + Chunk("eXIf", ExifBody(6, false).mid(6, 12)) + png.end, stored},
        {"eXIf cut off by the end of the file", png.header + png.pixels + exif6.left(exif6.size() - 9), stored},
        {"eXIf longer than the file", png.header + png.pixels + exif6.left(8) + QByteArray(4, '\0'), stored},
        {"eXIf after garbage", png.header + png.pixels + QByteArray("junk\xff\x00junk", 10) + exif6 + png.end, stored},
        {"a second eXIf after the pixels", png.header + exif6 + png.pixels + exif3 + png.end, upright},
        {"eXIf after a broken text chunk",
         png.header + png.pixels + Chunk("zTXt", QByteArray("Comment\0\0\x78\x9c\xff\xff", 12)) + exif6 + png.end,
         upright},
        {"eXIf after the end", png.header + png.pixels + png.end + exif6, stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int threads : {1, 8}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads");
            SetImageThreadCount(threads);
            CxImage image;
            ASSERT_TRUE(image.LoadImageFile(WriteFile(m_dir, "broken.png", c.file), ImageTypeUnknown));
            EXPECT_TRUE(SameImage(image, FromQImage(c.shown)));
        }
    }
}

namespace {

struct CmykLayout
{
    const char* name;
    int bits;      // 8 or 16
    bool planes;   // one plane a sample
    bool tiles;    // 16 x 16 tiles instead of strips
    int extra = 0; // samples after the four inks (an alpha)
};

// A w x h CMYK TIFF whose pixel (x, y) has the inks inks(x, y) (0-255 each,
// written at 16 bits as v * 257).
template <typename Inks> QString WriteCmykTiff(const QString& path, const CmykLayout& layout, int w, int h, Inks inks)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return path;
    const int samples = 4 + layout.extra;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (layout.extra) {
        const std::uint16_t kinds[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    const int bytes = layout.bits / 8;
    // The value of sample s of pixel (x, y): an ink, or an opaque alpha.
    auto value = [&](int x, int y, int s) {
        const int v = s < 4 ? inks(x, y)[s] : 255;
        return layout.bits == 16 ? v * 257 : v;
    };
    auto put = [&](std::vector<std::uint8_t>& to, std::size_t at, int v) {
        if (bytes == 2) {
            const std::uint16_t wide = std::uint16_t(v);
            std::memcpy(to.data() + at * 2, &wide, 2);
        } else {
            to[at] = std::uint8_t(v);
        }
    };
    const int planes = layout.planes ? samples : 1, perPixel = layout.planes ? 1 : samples;
    if (layout.tiles) {
        const int tile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
        std::vector<std::uint8_t> piece(std::size_t(tile) * tile * perPixel * bytes);
        for (int plane = 0; plane < planes; ++plane)
            for (int y0 = 0; y0 < h; y0 += tile)
                for (int x0 = 0; x0 < w; x0 += tile) {
                    std::fill(piece.begin(), piece.end(), 0);
                    for (int y = y0; y < std::min(h, y0 + tile); ++y)
                        for (int x = x0; x < std::min(w, x0 + tile); ++x)
                            for (int s = 0; s < perPixel; ++s)
                                put(piece, (std::size_t(y - y0) * tile + (x - x0)) * perPixel + s,
                                    value(x, y, layout.planes ? plane : s));
                    EXPECT_GE(
                        TIFFWriteTile(tif, piece.data(), std::uint32_t(x0), std::uint32_t(y0), 0, std::uint16_t(plane)),
                        0);
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
        std::vector<std::uint8_t> row(std::size_t(w) * perPixel * bytes);
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x)
                    for (int s = 0; s < perPixel; ++s)
                        put(row, std::size_t(x) * perPixel + s, value(x, y, layout.planes ? plane : s));
                EXPECT_EQ(TIFFWriteScanline(tif, row.data(), std::uint32_t(y), std::uint16_t(plane)), 1);
            }
    }
    TIFFClose(tif);
    return path;
}

} // namespace

TEST_F(TiffAndPngPictures, A16BitCmykTiffShowsTheColoursOfItsInks)
{
    // Full inks, a half of black, no ink at all, and a mix: each a band of
    // rows, with its colour as libtiff makes it of 8-bit CMYK.
    const struct
    {
        std::array<int, 4> inks;
        QRgb colour;
    } bands[] = {
        {{0, 0, 0, 0}, qRgb(255, 255, 255)},      {{255, 0, 0, 0}, qRgb(0, 255, 255)},
        {{0, 255, 0, 0}, qRgb(255, 0, 255)},      {{0, 0, 255, 0}, qRgb(255, 255, 0)},
        {{0, 0, 0, 255}, qRgb(0, 0, 0)},          {{0, 0, 0, 128}, qRgb(127, 127, 127)},
        {{64, 128, 192, 32}, qRgb(167, 111, 55)},
    };
    const int w = 35, h = 7 * 5;
    auto inks = [&](int, int y) { return bands[y / 5].inks; };
    const CmykLayout layouts[] = {
        {"8 bits, strips", 8, false, false},          {"16 bits, strips", 16, false, false},
        {"16 bits, planes", 16, true, false},         {"16 bits, tiles", 16, false, true},
        {"16 bits, tiles in planes", 16, true, true}, {"16 bits and an alpha", 16, false, false, 1},
    };
    CxImage eightBits;
    for (const CmykLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const QString path = WriteCmykTiff(m_dir.filePath(QString("%1.tif").arg(layout.name)), layout, w, h, inks);
        CxImage image;
        ASSERT_TRUE(image.LoadImageFile(path, ImageTypeTiff));
        ASSERT_EQ(image.GetImageWidth(), w);
        ASSERT_EQ(image.GetImageHeight(), h);
        for (int band = 0; band < 7; ++band)
            for (int x : {0, w / 2, w - 1}) {
                const RgbQuad p = image.GetImagePixel(x, h - 1 - (band * 5 + 2));
                EXPECT_EQ(qRgb(p.rgbRed, p.rgbGreen, p.rgbBlue), bands[band].colour)
                    << "band " << band << ", column " << x;
            }
        // Pixel for pixel what libtiff itself makes of the same inks at 8 bits.
        if (layout.bits == 8)
            eightBits = std::move(image);
        else
            EXPECT_TRUE(SameImage(image, eightBits));
    }
}
