// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A JPEG wallpaper is decoded no larger than the screen needs it: the
// composed wallpaper keeps the geometry of the whole picture (the same
// placement, the same fill around it) and its colours within the decoder's
// rounding; pictures shown pixel for pixel (Center, tiles) are decoded whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QImage>

#include "engine/common/RandomSource.h"
#include "engine/compose/DesktopWallpaperObject.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/settings/Settings.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestPictures.h"

namespace {

// Composes the same large JPEG twice through one wallpaper object, with reduced decoding off and
// then on, and measures how far the two canvases differ. The fixture supplies two fake monitors,
// the saved picture and the object; each test stores its layout and position first, because
// composing reads the settings anew. Stretched placements may differ slightly in colour but not in
// where the fill lies, while pixel-for-pixel placements must match exactly.
struct Difference
{
    int largest = 0;
    double mean = 0;
    double farShare = 0; // the share of pixels with a channel more than 24 apart
};

// Walks the size of a, so b must be at least as large, and a must have pixels because the averages
// divide by their number.
Difference Compare(const CxImage& a, const CxImage& b)
{
    Difference d;
    double sum = 0;
    int far = 0;
    for (int y = 0; y < a.GetImageHeight(); ++y)
        for (int x = 0; x < a.GetImageWidth(); ++x) {
            const RgbQuad p = a.GetImagePixel(x, y), q = b.GetImagePixel(x, y);
            // A pixel counts once by its widest channel gap, while the mean takes all three. Gaps
            // of 3, 30 and 0 add 33 to the sum and one pixel to the far count.
            int pixel = 0;
            for (const int diff :
                 {std::abs(p.rgbRed - q.rgbRed), std::abs(p.rgbGreen - q.rgbGreen), std::abs(p.rgbBlue - q.rgbBlue)}) {
                pixel = std::max(pixel, diff);
                sum += diff;
            }
            d.largest = std::max(d.largest, pixel);
            far += pixel > 24 ? 1 : 0;
        }
    const double pixels = double(a.GetImageWidth()) * a.GetImageHeight();
    d.mean = sum / (3.0 * pixels);
    d.farShare = far / pixels;
    return d;
}

class ComposeReducedDecodeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Two monitors of different sizes: Mirror resamples two sizes.
        m_previous = SetCurrentMonitorSource(std::make_shared<FakeMonitorSource>(
            QList<MonitorDesc>{FakeMonitorSource::Monitor(0, 0, 300, 200, true, "LEFT"),
                               FakeMonitorSource::Monitor(300, 0, 200, 150, false, "RIGHT")}));
        // The layout is rebuilt after the fake monitors are installed, so it describes them: a
        // canvas of 500 x 200.
        m_desktop.Rebuild();
        m_image = m_env.Root() + "/photo.jpg";
        // The picture is far larger than either monitor, which leaves the decoder room to reduce
        // it.
        ASSERT_TRUE(ColourQuadrants(1600, 900).save(m_image, "JPG", 95));
        m_object.SetDesktopInfo(&m_desktop);
        m_object.SetSourceImagePath(m_image);
        m_object.SetPreviewOnly(true);
        SetWallpaperEmptySpaceFill(WallpaperFillCustomColor);
    }
    void TearDown() override { SetCurrentMonitorSource(m_previous); }

    // The random source lives only for this call while the object is handed its address, so tests
    // compose through this method alone. A fresh sequence each time gives both runs the same
    // draws.
    CxImage Compose(bool reduced)
    {
        CSequenceRandomSource random;
        m_object.SetRandomSource(&random);
        m_object.SetReducedDecode(reduced);
        // Dropping the canvas keeps pixels of the previous run from hiding a difference.
        m_object.Canvas().Destroy();
        m_object.ReadSettings();
        // A non-fatal check, since ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(m_object.ComposeWithImage(QString()));
        return m_object.GetCanvas();
    }

    // Declared first, so the test environment exists before the other members and outlives them.
    TestEnv m_env;
    CDesktopInfo m_desktop;
    CDesktopWallpaperObject m_object;
    QString m_image;
    std::shared_ptr<IMonitorSource> m_previous;
};

} // namespace

TEST_F(ComposeReducedDecodeTest, WallpaperKeepsItsGeometryAndColours)
{
    struct Case
    {
        const char* name;
        int layout;
        int position;
    };
    // StretchSmart keeps the 16:9 shape and leaves fill: about 355 x 200 in the 500 x 200 desktop,
    // and about 300 x 168 in the left monitor. StretchFillScreen covers each monitor completely.
    const Case cases[] = {
        {"Extend, StretchSmart", WallpaperLayoutExtend, WallpaperPositionStretchSmart},
        {"Mirror, StretchSmart", WallpaperLayoutMirror, WallpaperPositionStretchSmart},
        {"Mirror, StretchFillScreen", WallpaperLayoutMirror, WallpaperPositionStretchFillScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWallpaperMultiScreenLayout(c.layout);
        SetWallpaperPosition(c.position);
        const CxImage whole = Compose(false);
        const CxImage reduced = Compose(true);
        ASSERT_EQ(reduced.GetImageWidth(), whole.GetImageWidth());
        ASSERT_EQ(reduced.GetImageHeight(), whole.GetImageHeight());
        const Difference d = Compare(whole, reduced);
        // Only the quadrants' borders move a little; the fill around the
        // picture is the same colour in the same place.
        EXPECT_LT(d.mean, 1.0);
        // On 100000 pixels this allows fewer than 1000 to be far apart.
        EXPECT_LT(d.farShare, 0.01);
        // Image rows count from the bottom, so the last index is the top row. A pixel without red
        // and green is taken as fill, and every column must agree, so a picture edge moved by one
        // column shows up.
        for (int x = 0; x < whole.GetImageWidth(); ++x) {
            const bool fillWhole = whole.GetImagePixel(x, whole.GetImageHeight() - 1).rgbRed == 0 &&
                                   whole.GetImagePixel(x, whole.GetImageHeight() - 1).rgbGreen == 0;
            const bool fillReduced = reduced.GetImagePixel(x, reduced.GetImageHeight() - 1).rgbRed == 0 &&
                                     reduced.GetImagePixel(x, reduced.GetImageHeight() - 1).rgbGreen == 0;
            EXPECT_EQ(fillReduced, fillWhole) << "top row, column " << x;
        }
    }
}

TEST_F(ComposeReducedDecodeTest, PicturesShownPixelForPixelAreDecodedWhole)
{
    for (const int position : {WallpaperPositionCenter, WallpaperPositionTileIdentical}) {
        SCOPED_TRACE(position);
        SetWallpaperMultiScreenLayout(WallpaperLayoutExtend);
        SetWallpaperPosition(position);
        const CxImage whole = Compose(false);
        const CxImage reduced = Compose(true);
        const Difference d = Compare(whole, reduced);
        // At this scale the screen shows only a cut-out of the 1600 x 900 picture, so a smaller
        // decode would change what is visible; no channel may differ.
        EXPECT_EQ(d.largest, 0);
    }
}
