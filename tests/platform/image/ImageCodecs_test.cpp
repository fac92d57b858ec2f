// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Loading image files: every BMP layout, JPEG, PNG and GIF, detection by
// content, and the traps of outside files (truncated, lying extension, huge
// header, garbage).
#include <cstring>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <openjpeg.h>
#include <tiffio.h>
#include <zlib.h>

#include "platform/image/Image.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"

namespace {

// Each test builds a complete file, through the byte helpers here, Qt's writers or a format's own
// library, loads it into CxImage and checks the result against pixels worked out by hand. CxImage
// counts y from the bottom row, while QImage and the screen pictures in the comments count from
// the top, so expected coordinates are flipped. ExpectTwoByTwo is the common check for the BMP,
// Photoshop and JPEG 2000 cases. Loads that must succeed use ASSERT, so that no pixel is read from
// an image that failed to load.
QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

void Le16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
// The 64-bit parameter takes signed heights, unsigned masks and Qt sizes alike. A height of -2
// comes out as FE FF FF FF, the two's complement form a top-down BMP needs.
void Le32(QByteArray& b, std::int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A BMP with a 40-byte header; `pixels` is the pixel block as stored.
QByteArray MakeBmp(int w, int h, int bpp, int compression, const std::vector<RgbQuad>& palette,
                   const QByteArray& pixels, const std::vector<std::uint32_t>& masks = {})
{
    QByteArray b("BM");
    // Masks and palette both sit between the 40-byte header and the pixels, so both count in the
    // pixel offset: 54 is the 14-byte file header plus 40. Four palette colours give offset 54 +
    // 16 = 70, three masks give 54 + 12 = 66.
    const int paletteBytes = int(palette.size()) * 4 + int(masks.size()) * 4;
    Le32(b, 54 + paletteBytes + pixels.size());
    Le32(b, 0);
    Le32(b, 54 + paletteBytes);
    Le32(b, 40);
    Le32(b, w);
    // A negative height marks rows stored from the top, a positive one rows stored from the
    // bottom.
    Le32(b, h);
    Le16(b, 1);
    Le16(b, bpp);
    Le32(b, compression);
    Le32(b, pixels.size());
    Le32(b, 0);
    Le32(b, 0);
    // The number of palette entries really present. The 8-bit case stores only 4, and a zero here
    // would mean the full 256, which would make a reader take pixel bytes for colours.
    Le32(b, std::int64_t(palette.size()));
    Le32(b, 0);
    for (std::uint32_t m : masks)
        Le32(b, m);
    // Palette entries are stored blue first, with a fourth byte that is reserved.
    for (const RgbQuad& c : palette)
        b.append(char(c.rgbBlue)).append(char(c.rgbGreen)).append(char(c.rgbRed)).append('\0');
    b.append(pixels);
    return b;
}

// The 2 x 2 picture every BMP case below encodes (on screen):
//   red    green
//   blue   white
constexpr RgbQuad Red = MakeRgbQuad(255, 0, 0), Green = MakeRgbQuad(0, 255, 0), Blue = MakeRgbQuad(0, 0, 255),
                  White = MakeRgbQuad(255, 255, 255);

// Row 1 is the top of the screen and row 0 the bottom. A failed ASSERT leaves only this function,
// not the calling test.
void ExpectTwoByTwo(const CxImage& image)
{
    ASSERT_EQ(image.GetImageWidth(), 2);
    ASSERT_EQ(image.GetImageHeight(), 2);
    EXPECT_EQ(image.GetImagePixel(0, 1), Red);
    EXPECT_EQ(image.GetImagePixel(1, 1), Green);
    EXPECT_EQ(image.GetImagePixel(0, 0), Blue);
    EXPECT_EQ(image.GetImagePixel(1, 0), White);
}

// Taking int lets callers write values above 127 in braces, which a list of char would reject as
// narrowing.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

TEST(ImageLoadBmp, EveryLayout)
{
    const std::vector<RgbQuad> pal = {Red, Green, Blue, White};
    struct Case
    {
        const char* name;
        QByteArray file;
    };
    // Rows are padded to 4 bytes: two 24-bit pixels take 6 bytes and 2 of padding, two 8-bit
    // indices take 2 and 2. The 5-5-5 words are little-endian, so 0xFF, 0x7F is 0x7FFF, white. In
    // RLE8 the pair 1, 2 is one pixel of index 2, 0, 0 ends a row and 0, 1 ends the bitmap; in
    // RLE4 the pair 2, 0x23 is two pixels, index 2 then 3.
    const Case cases[] = {
        // bottom row first: blue white / red green
        {"24 bits", MakeBmp(2, 2, 24, 0, {}, Bytes({255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}))},
        {"24 bits top-down",
         MakeBmp(2, -2, 24, 0, {}, Bytes({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}))},
        {"32 bits", MakeBmp(2, 2, 32, 0, {}, Bytes({255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}))},
        {"16 bits 5-5-5", MakeBmp(2, 2, 16, 0, {}, Bytes({0x1F, 0, 0xFF, 0x7F, 0, 0x7C, 0xE0, 0x03}))},
        {"16 bits 5-6-5 bit fields",
         MakeBmp(2, 2, 16, 3, {}, Bytes({0x1F, 0, 0xFF, 0xFF, 0, 0xF8, 0xE0, 0x07}), {0xF800, 0x07E0, 0x001F})},
        {"8 bits", MakeBmp(2, 2, 8, 0, pal, Bytes({2, 3, 0, 0, 0, 1, 0, 0}))},
        {"4 bits", MakeBmp(2, 2, 4, 0, pal, Bytes({0x23, 0, 0, 0, 0x01, 0, 0, 0}))},
        {"1 bit", MakeBmp(2, 2, 1, 0, {Blue, White}, Bytes({0x40, 0, 0, 0, 0x40, 0, 0, 0}))}, // top row wrong below
        {"RLE8", MakeBmp(2, 2, 8, 1, pal, Bytes({1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1}))},
        {"RLE4", MakeBmp(2, 2, 4, 2, pal, Bytes({2, 0x23, 0, 0, 2, 0x01, 0, 1}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        ASSERT_TRUE(image.LoadImageData(reinterpret_cast<const std::uint8_t*>(c.file.constData()),
                                        std::size_t(c.file.size()), ImageTypeBmp));
        // A one-bit palette has two entries and cannot hold the four-colour picture. Both rows are
        // 0x40, whose two top bits 0 and 1 select blue, then white.
        if (std::strcmp(c.name, "1 bit") == 0) {
            // Two colours only: bottom row blue white, top row blue white.
            EXPECT_EQ(image.GetImagePixel(0, 0), Blue);
            EXPECT_EQ(image.GetImagePixel(1, 0), White);
            EXPECT_EQ(image.GetImagePixel(1, 1), White);
            continue;
        }
        ExpectTwoByTwo(image);
    }
}

TEST(ImageLoadBmp, PalettedRleWithDeltaAndAbsoluteRuns)
{
    // 6 x 3, RLE8: row 0 = run of 6 x index 1; row 1 = absolute 0,1,2 then a
    // delta of (1, 1); row 2 from column 4 = index 3 x 2. Skipped pixels black.
    const std::vector<RgbQuad> pal = {Red, Green, Blue, White};
    // The absolute run 0, 3, 0, 1, 2 has an odd number of indices, so a padding byte follows it.
    // The position is then column 3 of row 1, and the delta 0, 2, 1, 1 moves it to column 4 of row
    // 2, where 2, 3 writes two white pixels.
    const QByteArray file = MakeBmp(6, 3, 8, 1, pal, Bytes({6, 1, 0, 0, 0, 3, 0, 1, 2, 0, 0, 2, 1, 1, 2, 3, 0, 1}));
    QTemporaryDir dir;
    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(WriteFile(dir, "paletted-rle8.bmp", file), ImageTypeBmp));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(image.GetImagePixel(x, 0), Green) << x;
    EXPECT_EQ(image.GetImagePixel(0, 1), Red);
    EXPECT_EQ(image.GetImagePixel(2, 1), Blue);
    // Index 0 of this palette is red, so black here shows that skipped pixels are not simply left
    // at index 0.
    EXPECT_EQ(image.GetImagePixel(3, 1), RgbQuad{});
    EXPECT_EQ(image.GetImagePixel(3, 2), RgbQuad{});
    EXPECT_EQ(image.GetImagePixel(4, 2), White);
    EXPECT_EQ(image.GetImagePixel(5, 2), White);

    // The same stream cut before its end: refused.
    const QByteArray cut = file.left(file.size() - 6);
    // The cut removes the last six bytes, so the stream stops right after 0, 2: a delta whose two
    // offsets are gone.
    EXPECT_FALSE(image.LoadImageData(reinterpret_cast<const std::uint8_t*>(cut.constData()), std::size_t(cut.size())));
}

TEST(ImageLoad, JpegPngAndGifDecode)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    // Red grows with x up to 63 * 4 = 252 and green with y up to 47 * 5 = 235. Both fit a byte
    // without wrapping, and a flipped or transposed result gives other colours in the corners.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    QTemporaryDir dir;

    CxImage png;
    ASSERT_TRUE(png.LoadImageFile(WriteFile(dir, "a.png", Encode(picture, "PNG")), ImageTypePng));
    // PNG is lossless, so the whole picture can be compared with one made straight from the same
    // QImage.
    CxImage expected;
    ASSERT_TRUE(expected.CreateImageFromBitmap(picture));
    EXPECT_TRUE(SameImage(png, expected));

    CxImage jpeg;
    ASSERT_TRUE(jpeg.LoadImageFile(WriteFile(dir, "a.jpg", Encode(picture, "JPG", 100)), ImageTypeJpeg));
    ASSERT_EQ(jpeg.GetImageWidth(), 64);
    // Lossy: close to the picture, and the rows the right way up.
    EXPECT_NEAR(jpeg.GetImagePixel(0, 47).rgbGreen, 0, 6);
    // The bottom right pixel of the screen, x = 63 and y = 47 in the QImage: red 252, green 235.
    // If the rows were upside down, green would be near 0 here.
    EXPECT_NEAR(jpeg.GetImagePixel(63, 0).rgbRed, 252, 6);
    EXPECT_NEAR(jpeg.GetImagePixel(63, 0).rgbGreen, 235, 6);

    // Grey and 16-bit PNGs are raised to 8-bit BGR.
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    CxImage g;
    ASSERT_TRUE(g.LoadImageFile(WriteFile(dir, "g.png", Encode(grey, "PNG"))));
    EXPECT_TRUE(AllPixelsNear(g, 77, 77, 77));
    QImage deep(3, 2, QImage::Format_RGBX64);
    // The two bytes of each 16-bit sample are equal, so dropping the low byte and scaling by 257
    // agree: 0x8080 becomes 128, 0x4040 becomes 64 and 0xFFFF becomes 255.
    deep.fill(QColor::fromRgba64(qRgba64(0x8080, 0x4040, 0xFFFF, 0xFFFF)));
    CxImage d;
    ASSERT_TRUE(d.LoadImageFile(WriteFile(dir, "d.png", Encode(deep, "PNG"))));
    EXPECT_TRUE(AllPixelsNear(d, 128, 64, 255));

    // Transparency is composed over black.
    QImage alpha(2, 1, QImage::Format_ARGB32);
    // The format is not premultiplied, so the fully transparent pixel keeps its colour in the
    // file. A loader that ignored alpha would show 200, 100, 50 instead of black.
    alpha.setPixel(0, 0, qRgba(200, 100, 50, 0));
    alpha.setPixel(1, 0, qRgba(200, 100, 50, 128));
    CxImage a;
    ASSERT_TRUE(a.LoadImageFile(WriteFile(dir, "alpha.png", Encode(alpha, "PNG"))));
    // Once composed, the picture is opaque and no separate alpha plane is kept.
    EXPECT_FALSE(a.HasAlphaPlane());
    EXPECT_EQ(a.GetImagePixel(0, 0), MakeRgbQuad(0, 0, 0));
    // Half transparent over black: 200 * 128 / 255 is about 100, 100 gives 50 and 50 gives 25.
    EXPECT_EQ(a.GetImagePixel(1, 0), MakeRgbQuad(100, 50, 25));
}

TEST(ImageLoad, GifFirstFrameWithTransparency)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two-frames.gif");
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // The screen's background index is 0, which is red in this map. Pixels that no frame covers
    // are nevertheless expected black below.
    ASSERT_EQ(EGifPutScreenDesc(gif, 4, 3, 2, 0, map), GIF_OK);
    GraphicsControlBlock gcb{0, false, 0, 3}; // index 3 transparent
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // A graphics control extension applies to the image that follows it, so it has to be written
    // before the first image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // First frame: 3 x 2 at (1, 1) of the 4 x 3 screen.
    ASSERT_EQ(EGifPutImageDesc(gif, 1, 1, 3, 2, false, nullptr), GIF_OK);
    GifPixelType row0[3] = {0, 1, 3}, row1[3] = {2, 2, 2};
    EGifPutLine(gif, row0, 3);
    EGifPutLine(gif, row1, 3);
    // Second frame: all red; must not show.
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 4, 3, false, nullptr), GIF_OK);
    GifPixelType reds[4] = {0, 0, 0, 0};
    // This frame covers the entire screen, so drawing it would turn even the pixels outside the
    // first frame red.
    for (int i = 0; i < 3; ++i)
        EGifPutLine(gif, reds, 4);
    // Closing writes the end of the file, so it must come before the load. The library made its
    // own copy of the colour map, so the test still frees the one it created.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(path, GetImageTypeFromExtension(path)));
    ASSERT_EQ(image.GetImageWidth(), 4);
    ASSERT_EQ(image.GetImageHeight(), 3);
    // Screen rows from the top: 0 = uncovered, 1 = R G (transparent), 2 = B B B.
    EXPECT_EQ(image.GetImagePixel(0, 2), RgbQuad{});
    // Screen column 1 of row 1 is the first pixel of the frame, which is offset by (1, 1). With
    // three rows, screen row r is y = 2 - r.
    EXPECT_EQ(image.GetImagePixel(1, 1), Red);
    EXPECT_EQ(image.GetImagePixel(2, 1), Green);
    // The third pixel of this row has index 3, white in the map but named transparent, so it stays
    // black.
    EXPECT_EQ(image.GetImagePixel(3, 1), RgbQuad{});
    EXPECT_EQ(image.GetImagePixel(3, 0), Blue);
    EXPECT_EQ(image.GetImagePixel(0, 0), RgbQuad{});
}

TEST(ImageLoad, TiffByContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.tif");
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Both rows go into one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    std::uint8_t top[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255}, bottom[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    TIFFWriteScanline(tif, top, 0, 0);
    TIFFWriteScanline(tif, bottom, 1, 0);
    // Closing writes the image directory, without which the file cannot be read back.
    TIFFClose(tif);

    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(path, GetImageTypeFromExtension(path)));
    EXPECT_EQ(image.GetDecodedType(), ImageTypeTiff);
    EXPECT_EQ(image.GetImagePixel(0, 1), Red);
    EXPECT_EQ(image.GetImagePixel(2, 1), Blue);
    // The second row written is the bottom one, y = 0, and its middle pixel is bytes 4, 5, 6.
    EXPECT_EQ(image.GetImagePixel(1, 0), MakeRgbQuad(4, 5, 6));

    // Unassociated alpha: composed over black once (not darkened twice).
    const QString alphaPath = dir.filePath("alpha.tif");
    tif = TIFFOpen(alphaPath.toLocal8Bit().constData(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Marks the fourth sample as alpha the colours have not been multiplied by, so the loader has
    // to multiply once.
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    std::uint8_t rgba[8] = {200, 100, 50, 255, 200, 100, 50, 128};
    TIFFWriteScanline(tif, rgba, 0, 0);
    TIFFClose(tif);
    ASSERT_TRUE(image.LoadImageFile(alphaPath));
    EXPECT_EQ(image.GetImagePixel(0, 0), MakeRgbQuad(200, 100, 50));
    // Once multiplied, 200 * 128 / 255 is about 100. A second multiplication would give about 50,
    // far outside the tolerance of 1.
    EXPECT_NEAR(image.GetImagePixel(1, 0).rgbRed, 100, 1);
    EXPECT_NEAR(image.GetImagePixel(1, 0).rgbBlue, 25, 1);
}

TEST(ImageLoadTraps, ContentDecidesOverALyingExtension)
{
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "png-with-jpeg-extension.jpg", Encode(picture, "PNG"));
    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(path, GetImageTypeFromExtension(path)));
    // The decoded type names the format found in the bytes, not the one the caller passed in.
    EXPECT_EQ(image.GetDecodedType(), ImageTypePng);
    EXPECT_TRUE(AllPixelsNear(image, 10, 200, 30));

    // A BMP named .png, and an unknown extension: content again.
    const QString bmp = WriteFile(dir, "bmp.png", SolidImage(3, 3, 1, 2, 3).EncodeBmp());
    // The same image object is loaded again, so the new picture has to replace the old one, its
    // size included.
    ASSERT_TRUE(image.LoadImageFile(bmp, ImageTypePng));
    EXPECT_TRUE(AllPixelsNear(image, 1, 2, 3));
    ASSERT_TRUE(image.LoadImageFile(bmp, ImageTypeUnknown));
}

TEST(ImageLoadTraps, BadFilesFailQuicklyAndLeaveTheImageEmpty)
{
    QTemporaryDir dir;
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    const QByteArray jpeg = Encode(picture, "JPG", 90);
    const QByteArray png = Encode(picture, "PNG");

    // A PNG header claiming 100000 x 100000 (valid CRC), then nothing.
    QByteArray hugePng("\x89PNG\r\n\x1A\n", 8);
    QByteArray ihdr("IHDR");
    for (std::uint32_t v : {100000u, 100000u})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    ihdr.append(Bytes({8, 2, 0, 0, 0}));
    // The chunk length counts only the 13 bytes of data, two sizes and five single bytes, and not
    // the type.
    hugePng.append(Bytes({0, 0, 0, 13})).append(ihdr);
    // The checksum covers type and data. It is correct here so that the claimed size, about 30 GB
    // as RGB, is what the loader meets, not a checksum error.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()));
    hugePng.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));

    // A JPEG whose frame header claims 65000 x 65000.
    QByteArray hugeJpeg = jpeg;
    const qsizetype sof = hugeJpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Counted from the marker, the segment length is at 2, the precision at 4, the height at 5 and
    // the width at 7, each size big-endian: 0xFDE8 is 65000.
    hugeJpeg[sof + 5] = char(0xFD);
    hugeJpeg[sof + 6] = char(0xE8);
    hugeJpeg[sof + 7] = char(0xFD);
    hugeJpeg[sof + 8] = char(0xE8);

    // Only the two dimensions are huge. The size fields are worked out from the 64 bytes of pixels
    // that are really there.
    QByteArray hugeBmp = MakeBmp(100000, 100000, 24, 0, {}, QByteArray(64, '\0'));
    QByteArray hugeGif("GIF89a");
    // The logical screen is 0x86A0 on each side, low byte first: 34464 x 34464, over a billion
    // pixels.
    hugeGif.append(Bytes({0xA0, 0x86, 0xA0, 0x86, 0, 0, 0}));
    hugeGif.append(Bytes({0x2C, 0, 0, 0, 0, 0xA0, 0x86, 0xA0, 0x86, 0}));

    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated.jpeg", jpeg.left(jpeg.size() / 2)},
        {"truncated.png", png.left(png.size() / 2)},
        {"header-only.jpg", jpeg.left(200)},
        {"huge-header.png", hugePng},
        {"huge-header.jpg", hugeJpeg},
        {"huge-header.bmp", hugeBmp},
        {"huge-header.gif", hugeGif},
        {"truncated.bmp", SolidImage(50, 50, 1, 1, 1).EncodeBmp().left(3000)},
        {"garbage.jpg", QByteArray(5000, '\x5A')},
        {"empty.png", QByteArray()},
        {"magic-only.gif", QByteArray("GIF89a")},
        {"magic-only.tif", QByteArray("II*\0", 4)},
        {"magic-only.psd", QByteArray("8BPS")},
        {"magic-only.jp2", QByteArray("\xFF\x4F\xFF\x51", 4)},
        {"magic-only.mng", QByteArray("\x8AMNG\r\n\x1A\n", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image starts with valid content, so the check after the load shows that a failed
        // load also discards what was there before.
        CxImage image = SolidImage(2, 2, 1, 1, 1);
        // Each file carries the extension of the format it imitates, and the type taken from it is
        // passed to the loader as well.
        const QString path = WriteFile(dir, c.name, c.bytes);
        EXPECT_FALSE(image.LoadImageFile(path, GetImageTypeFromExtension(path)));
        EXPECT_FALSE(image.IsImageValid());
    }
    CxImage image;
    EXPECT_FALSE(image.LoadImageFile(dir.filePath("missing.jpg"), ImageTypeJpeg));
    EXPECT_FALSE(image.LoadImageFile(dir.path(), ImageTypeUnknown)); // a folder
}

TEST(ImageLoadTraps, OnePixelWideStrip)
{
    QImage strip(1, 10000, QImage::Format_RGB32);
    // Red repeats every 256 rows. The top row is 0 and the bottom one 9999 % 256 = 15, so a
    // flipped strip is noticed.
    for (int y = 0; y < 10000; ++y)
        strip.setPixel(0, y, qRgb(y % 256, 0, 0));
    QTemporaryDir dir;
    for (const char* format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        CxImage image;
        ASSERT_TRUE(image.LoadImageFile(WriteFile(dir, QString("strip.") + format, Encode(strip, format))));
        ASSERT_EQ(image.GetImageWidth(), 1);
        ASSERT_EQ(image.GetImageHeight(), 10000);
        EXPECT_EQ(image.GetImagePixel(0, 9999).rgbRed, 0); // the top row
        EXPECT_EQ(image.GetImagePixel(0, 0).rgbRed, 9999 % 256);
        // Resizing stretches the width 1920 times and shrinks the height more than nine times. The
        // rotation then works on the resized picture.
        ASSERT_TRUE(image.ResampleImage(1920, 1080, 0));
        ASSERT_TRUE(image.RotateImage(90.0f));
    }
}

namespace {

// A Photoshop file: header, empty colour/resources/layers sections, then
// the composite (compression 0 raw or 1 PackBits) of the given planes.
QByteArray MakePsd(int w, int h, int depth, int mode, const std::vector<QByteArray>& planes, bool packBits,
                   bool mergedAlpha = false)
{
    QByteArray b("8BPS");
    b.append(Bytes({0, 1, 0, 0, 0, 0, 0, 0}));
    b.append(char(0)).append(char(planes.size()));
    // Photoshop stores the height before the width.
    Be32(b, std::uint32_t(h));
    Be32(b, std::uint32_t(w));
    b.append(char(0)).append(char(depth)).append(char(0)).append(char(mode));
    Be32(b, 0);
    Be32(b, 0);
    if (mergedAlpha) {
        // Layer section whose layer count is -1: the composite's first extra
        // channel is its transparency.
        Be32(b, 8);
        Be32(b, 2);
        // The 8 bytes of the section are a 4-byte length of 2, the count -1 as FF FF, and two zero
        // bytes of padding.
        b.append(Bytes({0xFF, 0xFF, 0, 0}));
    } else {
        Be32(b, 0);
    }
    b.append(char(0)).append(char(packBits ? 1 : 0));
    // The composite is stored by plane, so a row holds the samples of one channel only, and every
    // plane must supply h rows of this many bytes.
    const int rowBytes = w * depth / 8;
    if (!packBits) {
        for (const QByteArray& p : planes)
            b.append(p);
        return b;
    }
    // Each row as one literal run.
    QByteArray counts, runs;
    for (const QByteArray& p : planes)
        for (int y = 0; y < h; ++y) {
            // The byte count of a packed row, high byte first: one control byte plus the row. The
            // high byte is fixed at 0, which is enough for the tiny rows used here.
            counts.append(char(0)).append(char(rowBytes + 1));
            // A control byte n from 0 to 127 announces n + 1 literal bytes, so a row may have 1 to
            // 128 bytes. A 2-byte row is stored as 1 and its two bytes, with a count of 3.
            runs.append(char(rowBytes - 1)).append(p.mid(y * rowBytes, rowBytes));
        }
    // The counts for all rows of all planes come before the first packed row, so they are gathered
    // separately.
    return b + counts + runs;
}

} // namespace

TEST(ImageLoad, PhotoshopComposite)
{
    // 2 x 2 on screen: red green / blue white.
    const QByteArray R = Bytes({255, 0, 0, 255}), G = Bytes({0, 255, 0, 255}), B = Bytes({0, 0, 255, 255});
    struct Case
    {
        const char* name;
        QByteArray file;
    };
    // The 16-bit samples are stored high byte first. Their low bytes, 201 to 206, differ from any
    // expected colour, so reading the wrong half shows. In the inverted CMYK case red is 255, 0, 0
    // with black at 255, which makes the first three planes the same as those for RGB.
    const Case cases[] = {
        {"RGB raw", MakePsd(2, 2, 8, 3, {R, G, B}, false)},
        {"RGB PackBits", MakePsd(2, 2, 8, 3, {R, G, B}, true)},
        {"RGB 16 bits", MakePsd(2, 2, 16, 3,
                                {Bytes({255, 201, 0, 0, 0, 0, 255, 202}), Bytes({0, 0, 255, 203, 0, 0, 255, 204}),
                                 Bytes({0, 0, 0, 0, 255, 205, 255, 206})},
                                false)},
        // CMYK stored inverted: 255 = no ink.
        {"CMYK", MakePsd(2, 2, 8, 4,
                         {Bytes({255, 0, 0, 255}), Bytes({0, 255, 0, 255}), Bytes({0, 0, 255, 255}),
                          Bytes({255, 255, 255, 255})},
                         true)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        // Every case overwrites the same file, since opening it for writing empties it first.
        ASSERT_TRUE(image.LoadImageFile(WriteFile(dir, "layers.psd", c.file)));
        EXPECT_EQ(image.GetDecodedType(), ImageTypePsd);
        ExpectTwoByTwo(image);
        // Cut in the composite: refused.
        const QByteArray cut = c.file.left(c.file.size() - 2);
        // The two missing bytes are the end of the last plane; the headers are whole and still
        // promise the full picture.
        EXPECT_FALSE(
            image.LoadImageData(reinterpret_cast<const std::uint8_t*>(cut.constData()), std::size_t(cut.size())));
    }
    CxImage grey;
    ASSERT_TRUE(grey.LoadImageFile(WriteFile(dir, "grey.psd", MakePsd(3, 1, 8, 1, {Bytes({0, 128, 255})}, true))));
    // The single grey channel is copied into all three colours.
    EXPECT_EQ(grey.GetImagePixel(1, 0), MakeRgbQuad(128, 128, 128));

    // Transparency of the composite: composed over black; an extra channel
    // without the layer count's mark is a saved selection and changes nothing.
    const std::vector<QByteArray> withAlpha = {Bytes({200, 200}), Bytes({100, 100}), Bytes({50, 50}), Bytes({0, 128})};
    CxImage transparent;
    ASSERT_TRUE(
        transparent.LoadImageFile(WriteFile(dir, "transparent.psd", MakePsd(2, 1, 8, 3, withAlpha, false, true))));
    // Alpha 0 gives black and alpha 128 halves the colour, just as for the transparent PNG.
    EXPECT_EQ(transparent.GetImagePixel(0, 0), MakeRgbQuad(0, 0, 0));
    EXPECT_EQ(transparent.GetImagePixel(1, 0), MakeRgbQuad(100, 50, 25));
    // The same four planes without the layer count of -1. The first pixel has 0 in its extra
    // channel and must still keep its full colour.
    ASSERT_TRUE(transparent.LoadImageFile(WriteFile(dir, "selection.psd", MakePsd(2, 1, 8, 3, withAlpha, false))));
    EXPECT_EQ(transparent.GetImagePixel(0, 0), MakeRgbQuad(200, 100, 50));
}

TEST(ImageLoad, Jpeg2000Lossless)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.jp2");
    opj_image_cmptparm_t parms[3];
    // Clears the fields not set below, such as the component offsets and the signed flag.
    std::memset(parms, 0, sizeof parms);
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = 2;
        p.h = 2;
        p.prec = 8;
    }
    opj_image_t* img = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    ASSERT_NE(img, nullptr);
    // Creating the image does not set its extent, so the right and lower edges must be given
    // before encoding.
    img->x1 = 2;
    img->y1 = 2;
    // Rows from the top: red green / blue white.
    const int rgb[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // Samples are stored by component, each holding its four values row by row from the top.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            img->comps[c].data[i] = rgb[c][i];
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    // The library's default number of resolution levels is too high for a 2 x 2 picture, as each
    // level halves it.
    params.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    // No rate or quality is set, so the encoder works without loss and the exact colours can be
    // checked afterwards.
    ASSERT_TRUE(opj_setup_encoder(codec, &params, img));
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.toLocal8Bit().constData(), OPJ_FALSE);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(opj_start_compress(codec, img, stream));
    ASSERT_TRUE(opj_encode(codec, stream));
    ASSERT_TRUE(opj_end_compress(codec, stream));
    // Destroying the stream closes the file, so it must happen before the load below.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(img);

    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(path, GetImageTypeFromExtension(path)));
    EXPECT_EQ(image.GetDecodedType(), ImageTypeJpeg2000);
    ExpectTwoByTwo(image);
}

TEST(ImageLoad, MngAndJngFirstFrame)
{
    QByteArray mhdr;
    // Width, height, ticks per second, three counts left at 0 for unspecified, and the simplicity
    // profile.
    for (std::uint32_t v : {3u, 2u, 1000u, 0u, 0u, 0u, 1u})
        Be32(mhdr, v);
    // The embedded PNG frames have no signature of their own, only their chunks. The second frame
    // is red, so showing it instead of the first would fail the colour check.
    const QByteArray mng = QByteArray("\x8AMNG\r\n\x1A\n", 8) + Chunk("MHDR", mhdr) + PngChunks(3, 2, 10, 20, 30) +
                           PngChunks(3, 2, 255, 0, 0) + Chunk("MEND", {});
    QTemporaryDir dir;
    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(WriteFile(dir, "anim.mng", mng)));
    EXPECT_EQ(image.GetDecodedType(), ImageTypeMng);
    ASSERT_EQ(image.GetImageWidth(), 3);
    EXPECT_TRUE(AllPixelsNear(image, 10, 20, 30));

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(40, 160, 220));
    QByteArray jhdr;
    Be32(jhdr, 4);
    Be32(jhdr, 4);
    jhdr.append(Bytes({10, 8, 8, 0, 0, 0, 0, 0}));
    // JDAT carries a complete JPEG stream, which is why the colours are compared with a tolerance.
    const QByteArray jng = QByteArray("\x8BJNG\r\n\x1A\n", 8) + Chunk("JHDR", jhdr) +
                           Chunk("JDAT", Encode(picture, "JPG", 100)) + Chunk("IEND", {});
    ASSERT_TRUE(image.LoadImageFile(WriteFile(dir, "photo.jng", jng)));
    EXPECT_TRUE(AllPixelsNear(image, 40, 160, 220, 4));

    // The signature takes 8 bytes and the MHDR chunk 12 + 28 = 40, so 12 bytes of the first
    // frame's IHDR remain: its length, its type and the width.
    const QByteArray cut = mng.left(60);
    EXPECT_FALSE(image.LoadImageData(reinterpret_cast<const std::uint8_t*>(cut.constData()), std::size_t(cut.size())));
}

TEST(ImageLoad, CameraRawByContent)
{
    // A minimal DNG: a 32 x 32 Bayer mosaic (RGGB, 16 bits) of one grey.
    QTemporaryDir dir;
    const QString path = dir.filePath("camera.dng");
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(tif, nullptr);
    constexpr int Side = 32;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, Side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, Side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_MAKE, "Kestrune");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test");
    static const std::uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Kestrune Test");
    std::uint16_t dim[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    std::uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    // An identity matrix and an equal neutral for the three colours keep the camera data from
    // favouring one channel.
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    float neutral[3] = {1, 1, 1};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    std::vector<std::uint16_t> row(Side, 30000);
    for (int y = 0; y < Side; ++y)
        TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
    TIFFClose(tif);

    CxImage image;
    ASSERT_TRUE(image.LoadImageFile(path, GetImageTypeFromExtension(path)));
    // A DNG is a TIFF container with the same signature, so this shows that it was told apart from
    // a plain TIFF.
    EXPECT_EQ(image.GetDecodedType(), ImageTypeRaw);
    EXPECT_EQ(image.GetImageWidth(), Side);
    EXPECT_EQ(image.GetImageHeight(), Side);
    // How bright 30000 comes out depends on the raw conversion, so the picture is compared with
    // its own middle pixel instead of a fixed value.
    const RgbQuad middle = image.GetImagePixel(Side / 2, Side / 2);
    EXPECT_TRUE(AllPixelsNear(image, middle.rgbRed, middle.rgbGreen, middle.rgbBlue, 2)); // one grey stays one grey
}

TEST(ImageLoadTraps, ProgressiveJpegWithEndlessScans)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 90));
    const QByteArray progressive = EncodeJpeg(picture, true, -1);
    CxImage image;
    // The unchanged file must load first, so that the refusal below can only come from the
    // repeated scans.
    ASSERT_TRUE(image.LoadImageData(reinterpret_cast<const std::uint8_t*>(progressive.constData()),
                                    std::size_t(progressive.size())));
    // The last scan repeated 600 times: every scan is another pass over the
    // image, so such a file could keep the decoder busy without end.
    QByteArray hostile;
    // The helper reports a failure with ASSERT, which ends only the helper. Without this wrapper
    // the test would go on with an empty file, and its refusal would look like success.
    ASSERT_NO_FATAL_FAILURE(RepeatLastScan(progressive, 600, hostile));
    QTemporaryDir dir;
    EXPECT_FALSE(image.LoadImageFile(WriteFile(dir, "endless-scans.jpg", hostile), ImageTypeJpeg));
    // The image still held the picture loaded above, so this also checks that the refused file
    // cleared it.
    EXPECT_FALSE(image.IsImageValid());
}
