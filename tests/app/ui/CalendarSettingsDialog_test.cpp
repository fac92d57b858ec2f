// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The calendar dialog driven as the user drives it: it opens on the stored
// settings clamped to their ranges, the check box enables the sliders, the
// preview draws the calendar where the sliders place it, and only OK stores.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/CalendarSettingsDialog.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClickSlider.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PreviewPicture.h"
#include "tests/support/TestEnv.h"

namespace {

// Backgrounds the preview is expected to have: blue while the calendar is shown, grey while it is
// hidden. Drawn compares against one of them exactly, so a test must pass the colour matching the
// check box state.
const QColor kBlue(32, 64, 192);
const QColor kGrey(32, 32, 32);

class CalendarSettingsDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
    }

    static void Store(int show, int x, int y, int size)
    {
        WriteProfileInt(Setting::Wallpapers::CalendarShow, show);
        WriteProfileInt(Setting::Wallpapers::CalendarPosX, x);
        WriteProfileInt(Setting::Wallpapers::CalendarPosY, y);
        WriteProfileInt(Setting::Wallpapers::CalendarSize, size);
    }

    // Converting to RGB32 makes the pixels opaque, so pixelColor can be compared directly with the
    // constants above.
    static QImage Preview(const CCalendarSettingsDialog& dialog)
    {
        return dialog.Item<PreviewPicture>(IDC_PREVIEW_PICTURE)
            ->Picture()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The bounding box of the pixels that are not the background colour.
    static QRect Drawn(const QImage& image, const QColor& background)
    {
        // A default QRect is null, and uniting it with a pixel's rectangle gives that rectangle.
        // The result therefore stays null when no pixel differs, which is how the tests assert a
        // plain background. An empty image gives a null box too.
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != background)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }

    // A click on the box itself (its left end).
    static void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    // Moves a slider as the user drags it and lets go.
    static void Drag(ClickSlider* slider, int value)
    {
        // setValue takes effect even on a disabled slider, unlike mouse input; CancelStoresNothing
        // relies on this.
        slider->setValue(value);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, 2));
    }

    // As a member it is constructed before SetUp runs and outlives the dialogs, which are locals
    // of the test bodies.
    TestEnv m_env;
};

TEST_F(CalendarSettingsDialogTest, OpensOnStoredValuesClampedAndOkWritesThemBack)
{
    struct Case
    {
        // The values put into the settings before the dialog opens.
        int show, x, y, size;
        // Expected slider values. The positions double as the expected stored positions after OK.
        int sliderX, sliderY, sliderSize;
        // Show and size need their own expectations, because what is stored differs from the input
        // or from the slider.
        int storedShow, storedSize;
    };
    // The size slider runs backwards: slider = 100 - size. A stored 75 gives 25; 10 is raised to
    // 25 and gives 75; 150 is lowered to 100 and gives 0. Positions are clamped to 0..100, so -5
    // becomes 0 and 180 becomes 100.
    const Case cases[] = {
        {1, 75, 75, 75, 75, 75, 25, 1, 75},
        {1, 0, 100, 10, 0, 100, 75, 1, 25},
        {2, -5, 180, 150, 0, 100, 0, 0, 100},
        {0, 40, 60, 25, 40, 60, 75, 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << " " << c.x << " " << c.y << " " << c.size);
        Store(c.show, c.x, c.y, c.size);
        CCalendarSettingsDialog dialog;
        // show() returns at once, unlike exec(), so the test can go on to operate the dialog
        // itself.
        dialog.show();
        // Only a stored 1 counts as checked: the row with 2 opens unchecked and OK stores 0.
        EXPECT_EQ(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR)->isChecked(), c.show == 1);
        EXPECT_EQ(dialog.Item<ClickSlider>(IDC_POS_X)->value(), c.sliderX);
        EXPECT_EQ(dialog.Item<ClickSlider>(IDC_POS_Y)->value(), c.sliderY);
        EXPECT_EQ(dialog.Item<ClickSlider>(IDC_CALENDAR_SIZE)->value(), c.sliderSize);
        for (int id : {IDC_POS_X, IDC_POS_Y, IDC_CALENDAR_SIZE})
            EXPECT_EQ(dialog.Item(id)->isEnabled(), c.show == 1) << id;
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarShow), c.storedShow);
        // The clamped positions are written even in the rows where the sliders are disabled.
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarPosX), c.sliderX);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarPosY), c.sliderY);
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarSize), c.storedSize);
    }
}

TEST_F(CalendarSettingsDialogTest, CheckBoxSwitchesSlidersAndPreview)
{
    Store(0, 75, 75, 75);
    CCalendarSettingsDialog dialog;
    dialog.show();
    QImage preview = Preview(dialog);
    // Without this check an empty picture would pass the next expectation, since Drawn finds
    // nothing in it.
    ASSERT_FALSE(preview.isNull());
    EXPECT_TRUE(Drawn(preview, kGrey).isNull()) << "plain dark grey while hidden";

    ClickBox(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR));
    for (int id : {IDC_POS_X, IDC_POS_Y, IDC_CALENDAR_SIZE})
        EXPECT_TRUE(dialog.Item(id)->isEnabled()) << id;
    preview = Preview(dialog);
    // At position 75, 75 and size 75 the calendar leaves the top-left corner free, so that pixel
    // shows the background.
    EXPECT_EQ(preview.pixelColor(0, 0), kBlue);
    EXPECT_FALSE(Drawn(preview, kBlue).isNull()) << "the calendar is drawn on blue";

    ClickBox(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR));
    for (int id : {IDC_POS_X, IDC_POS_Y, IDC_CALENDAR_SIZE})
        EXPECT_FALSE(dialog.Item(id)->isEnabled()) << id;
    EXPECT_TRUE(Drawn(Preview(dialog), kGrey).isNull());
}

TEST_F(CalendarSettingsDialogTest, SlidersPlaceAndSizeTheCalendarInThePreview)
{
    Store(1, 75, 75, 75);
    CCalendarSettingsDialog dialog;
    dialog.show();
    const QImage first = Preview(dialog);
    const int w = first.width();
    const int h = first.height();
    // Above 100 pixels a quarter of the height is at least 25, so the one-pixel tolerances below
    // remain strict.
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);

    // Largest, top-left: as high as the area, 0.8 times as wide.
    Drag(dialog.Item<ClickSlider>(IDC_CALENDAR_SIZE), 0);
    Drag(dialog.Item<ClickSlider>(IDC_POS_X), 0);
    Drag(dialog.Item<ClickSlider>(IDC_POS_Y), 0);
    QRect box = Drawn(Preview(dialog), kBlue);
    EXPECT_EQ(box.topLeft(), QPoint(0, 0));
    EXPECT_EQ(box.height(), h);
    // With h = 200 the expected width is 160; one pixel is allowed for rounding.
    EXPECT_NEAR(box.width(), int(h * 0.8f), 1);

    // Bottom-right: the calendar stays whole inside the area.
    Drag(dialog.Item<ClickSlider>(IDC_CALENDAR_SIZE), 75);
    Drag(dialog.Item<ClickSlider>(IDC_POS_X), 100);
    Drag(dialog.Item<ClickSlider>(IDC_POS_Y), 100);
    box = Drawn(Preview(dialog), kBlue);
    // QRect::right() and bottom() are inclusive, hence w - 1 and h - 1 for a box touching the far
    // edges.
    EXPECT_EQ(box.right(), w - 1);
    EXPECT_EQ(box.bottom(), h - 1);
    // Slider 75 means size 25, a quarter of the height: 50 pixels when h is 200.
    EXPECT_NEAR(box.height(), int(h * 0.25f), 1);

    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarPosX), 100);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarPosY), 100);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarSize), 25);
}

TEST_F(CalendarSettingsDialogTest, CancelStoresNothing)
{
    Store(1, 30, 40, 50);
    CCalendarSettingsDialog dialog;
    dialog.show();
    // Unchecking also disables the sliders, yet the drag below still changes the value to 90, so
    // both edits are pending when Escape arrives.
    ClickBox(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR));
    Drag(dialog.Item<ClickSlider>(IDC_POS_X), 90);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarShow), 1);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarPosX), 30);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarSize), 50);
}

TEST_F(CalendarSettingsDialogTest, HelpOpensTheDialogsTopic)
{
    QList<int> contexts;
    // The hook holds a reference to the local list, so it has to be removed before the test
    // returns.
    ResourceDialog::SetHelpHook([&contexts](int context) { contexts << context; });
    {
        CCalendarSettingsDialog dialog;
        dialog.show();
        QTest::mouseClick(dialog.Item<QPushButton>(IDC_HELP_BUTTON), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_F1);
    }
    ResourceDialog::SetHelpHook({});
    // One entry comes from the Help button and one from F1; both must carry this dialog's own id.
    EXPECT_EQ(contexts, (QList<int>{IDD_CALENDAR_SETTINGS, IDD_CALENDAR_SETTINGS}));
}

TEST_F(CalendarSettingsDialogTest, ShowsItsFrenchTexts)
{
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    {
        // Created after the French resources are loaded, so that its texts come from them, and
        // destroyed before English is restored.
        CCalendarSettingsDialog dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Calendrier du fond d'écran");
        EXPECT_EQ(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR)->text(), "Afficher le calendrier sur le fond d'écran");
    }
    // The language outlasts this test's dialog, so it is put back for the tests that follow. The
    // EXPECT checks above don't return early, so a wrong text still reaches this line.
    UseEnglishResources();
}

} // namespace
