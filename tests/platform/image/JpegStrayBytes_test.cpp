// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Stray bytes before a marker (left by tools that patch headers by hand)
// are passed over by libjpeg with a warning: a file that holds its whole
// picture besides them is shown, with the pixels of the file without them,
// whatever the path: from memory, streamed from disk, read whole, on one
// thread or on several.
#include <gtest/gtest.h>

#include <vector>

#include <QTemporaryDir>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/platform/image/LibjpegCodec.h"

namespace {

class JpegStrayBytes : public ::testing::Test
{
  protected:
    void SetUp() override { m_saved = ImageCodecs::GetJpegParallelLimits(); }
    void TearDown() override
    {
        ImageCodecs::SetJpegParallelLimits(m_saved);
        SetImageThreadCount(0);
    }

    ImageCodecs::JpegParallelLimits m_saved;
};

// A striped, noisy picture tall enough for eight strips of the decode on
// several threads.
QByteArray EncodeStriped(bool progressive)
{
    const int w = 96, h = 256;
    std::vector<std::uint8_t> row(std::size_t(w) * 3);
    return LibjpegEncode(
        w, h, 3, JCS_RGB, 85,
        [&](jpeg_compress_struct& cinfo) {
            if (progressive)
                jpeg_simple_progression(&cinfo);
        },
        [&](int y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    row[std::size_t(x) * 3 + std::size_t(c)] =
                        std::uint8_t(((x * (c + 1) * 7 + y * (3 - c) * 5) ^ (x * y)) & 0xFF);
            return row.data();
        });
}

// The offset of the first marker `code` (FF code) at or after `from`.
qsizetype MarkerAt(const QByteArray& jpeg, int code, qsizetype from = 2)
{
    return jpeg.indexOf(QByteArray("\xFF", 1) + char(code), from);
}

enum class Path
{
    Memory,        // LoadImageData, the type named
    Streamed,      // LoadImageFile, the type found from the content
    StreamedNamed, // LoadImageFile, the type named by the caller
    Whole,         // LoadImageFile with the file read whole
    WholeReduced,  // the same, at half the size
};

const char* PathName(Path path)
{
    switch (path) {
    case Path::Memory:
        return "from memory";
    case Path::Streamed:
        return "streamed";
    case Path::StreamedNamed:
        return "streamed, named JPEG";
    case Path::Whole:
        return "read whole";
    case Path::WholeReduced:
        return "read whole, reduced";
    }
    return "";
}

bool LoadBy(Path path, const QString& file, const QByteArray& bytes, CxImage& image)
{
    switch (path) {
    case Path::Memory:
        return image.LoadImageData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
                                   ImageTypeJpeg);
    case Path::Streamed:
    case Path::Whole:
        return image.LoadImageFile(file);
    case Path::StreamedNamed:
        return image.LoadImageFile(file, ImageTypeJpeg);
    case Path::WholeReduced: {
        QSize full;
        return image.LoadImageFile(
            file, ImageTypeJpeg, [](QSize s) { return s / 2; }, full);
    }
    }
    return false;
}

} // namespace

TEST_F(JpegStrayBytes, APictureWithStrayBytesBeforeAMarkerIsShownOnEveryPath)
{
    const QByteArray stray("\x5D\x1F\x1E junk", 8);
    const struct
    {
        const char* name;
        bool progressive;
        int beforeMarker; // the stray bytes go before the first such marker
    } cases[] = {
        {"after the start marker", false, -1},
        {"after the start marker, progressive", true, -1},
        {"between two segments", false, 0xC0},
        {"before the scan", false, 0xDA},
        {"before the second scan, progressive", true, -2},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray intact = EncodeStriped(c.progressive);
        qsizetype at = 2;
        if (c.beforeMarker >= 0)
            at = MarkerAt(intact, c.beforeMarker);
        else if (c.beforeMarker == -2)
            at = MarkerAt(intact, 0xDA, MarkerAt(intact, 0xDA) + 2);
        ASSERT_GT(at, 1);
        QByteArray jpeg = intact;
        jpeg.insert(at, stray);
        const QString file = WriteFile(dir, "stray.jpg", jpeg);
        const QString intactFile = WriteFile(dir, "intact.jpg", intact);

        const struct
        {
            Path path;
            int threads;
        } ways[] = {
            {Path::Memory, 1},       {Path::Streamed, 1}, {Path::StreamedNamed, 1}, {Path::Whole, 1},
            {Path::WholeReduced, 1}, {Path::Memory, 8},   {Path::Whole, 8},         {Path::WholeReduced, 8},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(::testing::Message() << PathName(way.path) << " on " << way.threads << " threads");
            const bool whole = way.path == Path::Whole || way.path == Path::WholeReduced || way.threads > 1;
            // Read whole (and decoded on several threads) from the first
            // byte, with strips of a few bytes; else the default limits,
            // under which a small file streams.
            ImageCodecs::SetJpegParallelLimits(whole ? ImageCodecs::JpegParallelLimits{0, 16} : m_saved);
            SetImageThreadCount(way.threads);
            CxImage expected, shown;
            ASSERT_TRUE(LoadBy(way.path, intactFile, intact, expected));
            EXPECT_TRUE(LoadBy(way.path, file, jpeg, shown));
            EXPECT_TRUE(SameImage(shown, expected));
        }
    }
}

TEST_F(JpegStrayBytes, StrayBytesDoNotMakeACutPictureWhole)
{
    // The data cut short after stray bytes at the start: refused on every
    // path, as without them.
    const QByteArray intact = EncodeStriped(false);
    QByteArray jpeg = intact.left(intact.size() * 2 / 3);
    jpeg.insert(2, QByteArray("\x5D\x1F\x1E", 3));
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "stray-cut.jpg", jpeg);
    for (Path path : {Path::Memory, Path::Streamed, Path::StreamedNamed, Path::Whole})
        for (int threads : {1, 8}) {
            SCOPED_TRACE(::testing::Message() << PathName(path) << " on " << threads << " threads");
            const bool whole = path == Path::Whole || threads > 1;
            ImageCodecs::SetJpegParallelLimits(whole ? ImageCodecs::JpegParallelLimits{0, 16} : m_saved);
            SetImageThreadCount(threads);
            CxImage image;
            EXPECT_FALSE(LoadBy(path, file, jpeg, image));
            EXPECT_FALSE(image.IsImageValid());
        }
}
