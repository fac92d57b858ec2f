// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The layout dialog driven as the user drives it: it opens on the stored
// layout, enables only the choices that matter for the style and position,
// recomposes its preview of the monitors at each change, stores the five
// settings on OK only, and a collage empties the wallpaper history.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperLayoutDialog.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PreviewPicture.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"

namespace {

// Each test gets two fake monitors and a made-up installation folder holding a small sample
// picture, found through the InstallDir value. Tests store a layout, open the dialog and read
// either the composed canvas, in desktop coordinates, or the finished monitor picture. The
// wallpaper history lives in m_engineState and is cleared at the end.
class WallpaperLayoutDialogTest : public ::testing::Test
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        m_previousMonitors = SetCurrentMonitorSource(m_monitors);
        // Fills the fake installed on the line before and rebuilds the monitor table from it.
        UseMonitors(2);
        // A small sample picture in the installation's Images folder: a
        // 16 x 10 white card, so a centred image leaves space to fill.
        const QString install = m_env.Root() + "/install";
        // The folder has to exist first, because QImage::save does not create it.
        QDir().mkpath(install + "/Images");
        QImage sample(16, 10, QImage::Format_RGB32);
        sample.fill(Qt::white);
        // JPEG is lossy, so the tests ask for a lightness above 200 on the card and not for exact
        // white.
        ASSERT_TRUE(sample.save(install + "/Images/WallpaperPreview.jpg", "JPEG", 95));
        RegistryStore(RegistryHive::LocalMachine)
            .WriteString(QStringLiteral("Software\\Kestrune\\Orvela"), QStringLiteral("InstallDir"), install);
    }

    void TearDown() override
    {
        m_engineState.Wallpapers().ClearHistory();
        SetCurrentMonitorSource(m_previousMonitors);
        m_engineState.RebuildMonitors();
    }

    // A count of 1 gives LEFT alone and any larger count gives both monitors. It can be called
    // again during a test, but before the dialog is built, as the cases with one monitor do.
    void UseMonitors(int count)
    {
        QList<MonitorDesc> monitors{FakeMonitorSource::Monitor(0, 0, 40, 30, true, "LEFT")};
        if (count > 1)
            monitors << FakeMonitorSource::Monitor(40, 0, 24, 30, false, "RIGHT");
        m_monitors->SetMonitors(monitors);
        m_engineState.RebuildMonitors();
    }

    // Takes the stored words and not row numbers, so a test can also store words that have no row
    // or that the program does not know. The colour has red in the low byte.
    static void Store(const char* style, const char* layout, const char* position, const char* fill, int color)
    {
        WriteProfileString(Setting::Wallpapers::WallpaperUpdateStyle, style);
        WriteProfileString(Setting::Wallpapers::WallpaperMultiScreenLayout, layout);
        WriteProfileString(Setting::Wallpapers::WallpaperPosition, position);
        WriteProfileString(Setting::Wallpapers::WallpaperEmptySpaceFill, fill);
        WriteProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor, color);
    }

    // Picks a row with the keyboard, as a user does on a closed list.
    static void Choose(QComboBox* combo, int row)
    {
        // Starting from Home means that choosing the current row is still a change when that row
        // is not the first: from row 1 the list goes to 0 and back to 1. The collage test relies
        // on this.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), row);
    }

    // The picture as shown, with the composed wallpaper drawn on the monitors; CanvasPixel reads
    // the wallpaper before that step. The fixed format lets two pictures be compared.
    static QImage Picture(const CWallpaperLayoutDialog& dialog)
    {
        return dialog.Item<PreviewPicture>(IDC_MONITORS_PREVIEW)
            ->Picture()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The canvas counts its rows from the bottom, so the row is turned round: on a canvas 30 high,
    // 1 from the top is row 28. The x coordinate runs across both monitors, with the right one
    // starting at 40.
    static QColor CanvasPixel(const CWallpaperLayoutDialog& dialog, int x, int yFromTop)
    {
        const CxImage& canvas = dialog.PreviewCanvas();
        const RgbQuad p = canvas.GetImagePixel(x, canvas.GetImageHeight() - 1 - yFromTop);
        return QColor(p.rgbRed, p.rgbGreen, p.rgbBlue);
    }

    TestEnv m_env;
    std::shared_ptr<FakeMonitorSource> m_monitors = std::make_shared<FakeMonitorSource>();
    std::shared_ptr<IMonitorSource> m_previousMonitors;
};

// The cases spell out the rules. The layout needs the Cycle style and more than one monitor, and
// the position needs just the Cycle style. The fill also needs a position that can leave space,
// Smart or Center. The colour button shows only when the fill is enabled and set to the custom
// colour.
TEST_F(WallpaperLayoutDialogTest, OpensOnTheStoredLayoutWithTheRightChoicesEnabled)
{
    struct Case
    {
        int monitors;
        const char* style;
        const char* layout;
        const char* position;
        const char* fill;
        // Zero-based rows; -1 means that the list has no row selected.
        int styleRow, layoutRow, positionRow, fillRow;
        bool layoutOn, positionOn, fillOn, colorShown;
    };
    const Case cases[] = {
        {2, "Cycle", "Extend", "StretchSmart", "GlobalTint", 0, 0, 0, 0, true, true, true, false},
        {1, "Cycle", "Mirror", "Center", "CustomColor", 0, 1, 4, 1, false, true, true, true},
        {2, "Cycle", "Mirror", "StretchFillScreen", "CustomColor", 0, 1, 1, 1, true, true, false, false},
        {2, "Cycle", "Extend", "TileIdentical", "RandomColor", 0, 0, 2, 2, true, true, false, false},
        {2, "Cycle", "Extend", "TileFlip", "GlobalTint", 0, 0, 3, 0, true, true, false, false},
        {2, "Collage", "Extend", "Center", "CustomColor", 1, 0, 4, 1, false, false, false, false},
        {1, "Collage", "Extend", "StretchSmart", "GlobalTint", 1, 0, 0, 0, false, false, false, false},
        // The two tile fills have no row.
        {2, "Cycle", "Extend", "Center", "TileIdentical", 0, 0, 4, -1, true, true, true, false},
        // Unknown words read as the defaults.
        {2, "Spiral", "Wide", "Zoom", "Plaid", 0, 0, 0, 0, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitors << " " << c.style << " " << c.position << " " << c.fill);
        // The monitors come first, because the dialog decides when it opens whether the layout
        // list is of use.
        UseMonitors(c.monitors);
        Store(c.style, c.layout, c.position, c.fill, 0x00FF00);
        CWallpaperLayoutDialog dialog(m_engineState);
        // isVisible() is true only inside a shown window, so the colour button could not be
        // checked without this.
        dialog.show();
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_STYLE)->currentIndex(), c.styleRow);
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_LAYOUT)->currentIndex(), c.layoutRow);
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_POSITION)->currentIndex(), c.positionRow);
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_FILL)->currentIndex(), c.fillRow);
        EXPECT_EQ(dialog.Item(IDC_LAYOUT)->isEnabled(), c.layoutOn);
        // Each label is enabled and disabled together with its list.
        EXPECT_EQ(dialog.Item(IDC_LAYOUT_LABEL)->isEnabled(), c.layoutOn);
        EXPECT_EQ(dialog.Item(IDC_POSITION)->isEnabled(), c.positionOn);
        EXPECT_EQ(dialog.Item(IDC_POSITION_LABEL)->isEnabled(), c.positionOn);
        EXPECT_EQ(dialog.Item(IDC_FILL)->isEnabled(), c.fillOn);
        EXPECT_EQ(dialog.Item(IDC_FILL_LABEL)->isEnabled(), c.fillOn);
        EXPECT_EQ(dialog.Item(IDC_CUSTOM_COLOR)->isVisible(), c.colorShown);
        // The button holds the stored colour even in the cases where it is hidden.
        EXPECT_EQ(dialog.Item<ColorButton>(IDC_CUSTOM_COLOR)->Color(), QColor(0, 255, 0));
    }
}

TEST_F(WallpaperLayoutDialogTest, ListTextsAreTheProductsRows)
{
    CWallpaperLayoutDialog dialog(m_engineState);
    dialog.show();
    // Collects the texts of one list in row order.
    auto rows = [&dialog](int id) {
        QStringList texts;
        auto* combo = dialog.Item<QComboBox>(id);
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    EXPECT_EQ(rows(IDC_STYLE), (QStringList{"Cycle", "Collage"}));
    EXPECT_EQ(rows(IDC_LAYOUT), (QStringList{"Extend wallpaper", "Mirror monitor"}));
    // The order matters as much as the words: the other tests choose by row number, with Center as
    // row 4 and the stretch to the monitor as row 1.
    EXPECT_EQ(rows(IDC_POSITION), (QStringList{"Stretch - Smart", "Stretch - Fill monitor", "Tile - Identical",
                                               "Tile - Flipped", "Center"}));
    EXPECT_EQ(rows(IDC_FILL), (QStringList{"Global tint", "Custom color", "Random color"}));
}

TEST_F(WallpaperLayoutDialogTest, PreviewFollowsPositionFillAndColour)
{
    Store("Cycle", "Mirror", "Center", "GlobalTint", 0);
    CWallpaperLayoutDialog dialog(m_engineState);
    dialog.show();
    // Taken with the global tint, to be compared with the picture after the custom colour is
    // chosen.
    const QImage before = Picture(dialog);
    ASSERT_FALSE(before.isNull());
    // The white card sits in the middle of the left monitor (40 x 30).
    EXPECT_GT(CanvasPixel(dialog, 20, 15).lightness(), 200);

    // Row 1 is the custom colour, which brings up its button.
    Choose(dialog.Item<QComboBox>(IDC_FILL), 1);
    EXPECT_TRUE(dialog.Item(IDC_CUSTOM_COLOR)->isVisible());
    // Sets the colour as a finished choice without opening a colour picker. The canvas is read
    // straight afterwards, so the preview is recomposed before this call returns.
    dialog.Item<ColorButton>(IDC_CUSTOM_COLOR)->ChooseColor(QColor(255, 0, 255));
    EXPECT_EQ(CanvasPixel(dialog, 1, 1), QColor(255, 0, 255)) << "space around the card takes the colour";
    // x 41 is one pixel inside the right monitor, the counterpart of x 1 on the left one.
    EXPECT_EQ(CanvasPixel(dialog, 41, 1), QColor(255, 0, 255)) << "mirrored on the right monitor";
    const QImage coloured = Picture(dialog);
    EXPECT_NE(coloured, before);
    // The magenta shows on the monitor picture too.
    bool magenta = false;
    // Both loops stop at the first pixel of exactly that colour.
    for (int y = 0; y < coloured.height() && !magenta; ++y)
        for (int x = 0; x < coloured.width() && !magenta; ++x)
            magenta = coloured.pixelColor(x, y) == QColor(255, 0, 255);
    EXPECT_TRUE(magenta);

    // A stretch to the monitor covers it: no fill, the colour button goes.
    Choose(dialog.Item<QComboBox>(IDC_POSITION), 1);
    // The custom colour is still the chosen fill, yet its button goes because the fill itself no
    // longer applies.
    EXPECT_FALSE(dialog.Item(IDC_FILL)->isEnabled());
    EXPECT_FALSE(dialog.Item(IDC_CUSTOM_COLOR)->isVisible());
    // The corner that was magenta is now covered by the white card.
    EXPECT_GT(CanvasPixel(dialog, 1, 1).lightness(), 200);
}

TEST_F(WallpaperLayoutDialogTest, CollageShowsNewPhotosOnBlackAtEachChoice)
{
    Store("Cycle", "Extend", "StretchSmart", "GlobalTint", 0);
    CWallpaperLayoutDialog dialog(m_engineState);
    dialog.show();
    Choose(dialog.Item<QComboBox>(IDC_STYLE), 1);
    for (int id : {IDC_LAYOUT, IDC_POSITION, IDC_FILL})
        EXPECT_FALSE(dialog.Item(id)->isEnabled()) << id;
    EXPECT_FALSE(dialog.Item(IDC_CUSTOM_COLOR)->isVisible());
    // A copy, because the canvas is composed anew at the next choice and the two are compared
    // below.
    const CxImage first = dialog.PreviewCanvas();
    ASSERT_TRUE(first.IsImageValid());
    int black = 0;
    int bright = 0;
    for (int y = 0; y < first.GetImageHeight(); ++y) {
        for (int x = 0; x < first.GetImageWidth(); ++x) {
            const RgbQuad p = first.GetImagePixel(x, y);
            // An all-zero pixel is black, and each comparison adds 1 when it holds. The sample
            // card is white, so a red value above 150 can only come from a photo.
            black += p == RgbQuad{};
            bright += p.rgbRed > 150;
        }
    }
    EXPECT_GT(black, 0) << "photos lie on black";
    EXPECT_GT(bright, 0) << "photos are drawn";

    // Collage is already chosen, but the keys pass through Cycle on the way, so a new collage is
    // composed.
    Choose(dialog.Item<QComboBox>(IDC_STYLE), 1);
    const CxImage& second = dialog.PreviewCanvas();
    // Compares the raw pixels of both canvases; the photos are placed anew each time, so the bytes
    // must differ.
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(first.GetBits()), qsizetype(first.GetBitsSize())),
              QByteArray(reinterpret_cast<const char*>(second.GetBits()), qsizetype(second.GetBitsSize())));
}

// Stored values count from 1 where rows count from 0: rows 0, 1, 4 and 2 in the first case come
// back as 1, 2, 5 and 3. The two history entries survive a Cycle layout and are gone after a
// Collage.
TEST_F(WallpaperLayoutDialogTest, OkStoresTheRowsAndCollageEmptiesTheHistory)
{
    struct Case
    {
        const char* storedFill;
        // The third case chooses nothing, so it shows what OK makes of the rows the dialog opened
        // with.
        int style, layout, position, fill; // rows chosen; -1 keeps the row
        int wantStyle, wantLayout, wantPosition, wantFill;
        qsizetype historyAfter;
    };
    const Case cases[] = {
        {"GlobalTint", 0, 1, 4, 2, 1, 2, 5, 3, 2},
        // Disabled lists are stored as they stand.
        {"GlobalTint", 1, 1, 2, 1, 2, 2, 3, 2, 0},
        // A tile fill without a row is written back as the global tint.
        {"TileFlip", -1, -1, -1, -1, 1, 1, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedFill);
        Store("Cycle", "Extend", "StretchSmart", c.storedFill, 0);
        // The history carries over from one case to the next, so each starts again with exactly
        // two entries.
        m_engineState.Wallpapers().ClearHistory();
        m_engineState.Wallpapers().AddToHistory("/a.jpg");
        m_engineState.Wallpapers().AddToHistory("/b.jpg");
        CWallpaperLayoutDialog dialog(m_engineState);
        dialog.show();
        // Fill and layout first, while the Cycle style leaves them enabled.
        if (c.fill >= 0)
            Choose(dialog.Item<QComboBox>(IDC_FILL), c.fill);
        if (c.layout >= 0)
            Choose(dialog.Item<QComboBox>(IDC_LAYOUT), c.layout);
        if (c.position >= 0)
            Choose(dialog.Item<QComboBox>(IDC_POSITION), c.position);
        // The style goes last because Collage disables the other three lists.
        if (c.style >= 0)
            Choose(dialog.Item<QComboBox>(IDC_STYLE), c.style);
        // Red 10, green 20 and blue 30 are stored as 0x1E140A, blue in the high byte and red in
        // the low one.
        dialog.Item<ColorButton>(IDC_CUSTOM_COLOR)->ChooseColor(QColor(10, 20, 30));
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(GetWallpaperUpdateStyle(), c.wantStyle);
        EXPECT_EQ(GetWallpaperMultiScreenLayout(), c.wantLayout);
        EXPECT_EQ(GetWallpaperPosition(), c.wantPosition);
        EXPECT_EQ(GetWallpaperEmptySpaceFill(), c.wantFill);
        // The colour is stored whatever the fill.
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor), 0x1E140A);
        EXPECT_EQ(m_engineState.Wallpapers().GetHistoryCount(), c.historyAfter);
    }
}

// Choosing Collage would empty the history on OK, so the one entry left shows that Cancel skips
// this step as well as the storing.
TEST_F(WallpaperLayoutDialogTest, CancelStoresNothing)
{
    Store("Cycle", "Extend", "Center", "CustomColor", 0x112233);
    m_engineState.Wallpapers().ClearHistory();
    m_engineState.Wallpapers().AddToHistory("/a.jpg");
    CWallpaperLayoutDialog dialog(m_engineState);
    dialog.show();
    Choose(dialog.Item<QComboBox>(IDC_STYLE), 1);
    dialog.Item<ColorButton>(IDC_CUSTOM_COLOR)->ChooseColor(QColor(1, 2, 3));
    QTest::mouseClick(dialog.Item<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(GetWallpaperUpdateStyle(), WallpaperUpdateStyleCycle);
    EXPECT_EQ(GetWallpaperPosition(), WallpaperPositionCenter);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor), 0x112233);
    EXPECT_EQ(m_engineState.Wallpapers().GetHistoryCount(), 1);
}

TEST_F(WallpaperLayoutDialogTest, MissingSamplePictureShowsBlackMonitors)
{
    // Points the installation at a folder that does not exist, so the sample picture written by
    // SetUp is not found.
    RegistryStore(RegistryHive::LocalMachine)
        .WriteString(QStringLiteral("Software\\Kestrune\\Orvela"), QStringLiteral("InstallDir"),
                     m_env.Root() + "/nowhere");
    for (const char* style : {"Cycle", "Collage"}) {
        SCOPED_TRACE(style);
        // The fill is white, so a black pixel cannot be mistaken for filled space.
        Store(style, "Extend", "Center", "CustomColor", 0xFFFFFF);
        CWallpaperLayoutDialog dialog(m_engineState);
        dialog.show();
        EXPECT_EQ(CanvasPixel(dialog, 20, 15), QColor(Qt::black));
        const QImage picture = Picture(dialog);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::black));
        // The missing picture is passed over without a message to the user.
        EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
    }
}

TEST_F(WallpaperLayoutDialogTest, ShippedSamplePictureFillsTheMonitors)
{
    // The picture the product installs as Images/WallpaperPreview.jpg.
    const QString shipped = QStringLiteral(ORVELA_TEST_DATA_DIR "/../../app/res/images/WallpaperPreview.jpg");
    const QString target = m_env.Root() + "/install/Images/WallpaperPreview.jpg";
    // QFile::copy does not overwrite, so the white card written by SetUp has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(shipped, target));
    // Mirrored and stretched over each monitor, so both show the whole picture and no fill is
    // left.
    Store("Cycle", "Mirror", "StretchFillScreen", "GlobalTint", 0);
    CWallpaperLayoutDialog dialog(m_engineState);
    dialog.show();
    // Sky at the top, hills at the bottom, on both monitors.
    for (int x : {1, 20, 38, 41, 62}) {
        SCOPED_TRACE(x);
        // The samples are the second row from the top and the second from the bottom of 30, at
        // three places on the left monitor and two on the right. Only the order of the colour
        // channels is compared, which holds up under scaling and JPEG loss.
        const QColor sky = CanvasPixel(dialog, x, 1);
        const QColor hills = CanvasPixel(dialog, x, 28);
        EXPECT_GT(sky.blue(), sky.red());
        EXPECT_GT(hills.green(), hills.blue());
    }
}

TEST_F(WallpaperLayoutDialogTest, HelpOpensTheDialogsTopic)
{
    QList<int> contexts;
    // Stays set for all dialogs until it is cleared below, which has to happen while the captured
    // list still exists.
    ResourceDialog::SetHelpHook([&contexts](int context) { contexts << context; });
    {
        CWallpaperLayoutDialog dialog(m_engineState);
        dialog.show();
        QTest::mouseClick(dialog.Item<QPushButton>(IDC_HELP_BUTTON), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_F1);
    }
    ResourceDialog::SetHelpHook({});
    // The button and F1 each report this dialog's id once.
    EXPECT_EQ(contexts, (QList<int>{IDD_WALLPAPER_LAYOUT, IDD_WALLPAPER_LAYOUT}));
}

TEST_F(WallpaperLayoutDialogTest, ShowsItsFrenchTexts)
{
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    {
        // Lives only within this block, so it is gone before the English texts are restored.
        CWallpaperLayoutDialog dialog(m_engineState);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Disposition du fond d'écran");
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_POSITION)->itemText(0), "Étirer - Intelligent");
    }
    UseEnglishResources();
}

} // namespace
