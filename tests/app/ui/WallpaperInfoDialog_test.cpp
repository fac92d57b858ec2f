// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The information dialog driven as the user drives it: it opens on the stored
// text settings, enables what the check box and the bar allow, previews the
// text as typed, inserts variables from its menu, resets, reports bad values
// and stores nothing while they stand, and Apply and OK store every value and
// set a new wallpaper (through the desktop setter's fake).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperInfoDialog.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClickSlider.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/UpDownControl.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"

namespace {

// Each test gets a fresh fixture, so the fake setter starts with no recorded calls. SetUp swaps
// the current monitor source and wallpaper setter for fakes and keeps the old ones; TearDown puts
// them back. A test then stores settings, opens a dialog on m_engineState, drives its controls and
// reads the result from the controls, the stored settings, the setter's calls or the message log.
class WallpaperInfoDialogTest : public ::testing::Test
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
        // The setter function hands back the source it replaces, which is kept so that TearDown
        // can reinstall it.
        m_previousMonitors = SetCurrentMonitorSource(m_monitors);
        // Two monitors side by side: LEFT covers x 0 to 39 and RIGHT starts at x 40 and is 24
        // wide, both 30 high.
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 40, 30, true, "LEFT"),
                                 FakeMonitorSource::Monitor(40, 0, 24, 30, false, "RIGHT")});
        // Rebuilt only after the fake holds its monitors, so that the table the dialog lists has
        // these two and not those of the earlier source.
        m_engineState.RebuildMonitors();
        m_previousSetter = SetCurrentWallpaperSetter(m_setter);
    }

    void TearDown() override
    {
        // The wallpaper state is reset while the fakes are still installed; the real setter and
        // monitor source come back after it, and the table is rebuilt last from the restored
        // source.
        m_engineState.Wallpapers().Reset();
        SetCurrentWallpaperSetter(m_previousSetter);
        SetCurrentMonitorSource(m_previousMonitors);
        m_engineState.RebuildMonitors();
    }

    // A full set of values the dialog accepts without a message. A test changes just the fields it
    // is about, so the remaining settings are known too.
    struct Stored
    {
        int show = 1;
        const char* text = "$FILENAME_NOEXTENSION";
        const char* font = "Arial";
        // Percent, matched against rows such as "30%". A size without a row opens on "100%".
        int size = 100;
        const char* align = "Center";
        // Zero-based index into the monitor table; 1 opens as "2 - RIGHT".
        int monitor = 0;
        int bar = 1;
        int opacity = 25;
        // Red is in the low byte and blue in the third: 0x0000FF opens as pure red, and pure blue
        // is stored as 0xFF0000.
        int color = 0;
        int posY = 10;
    };

    // Writes all ten settings, so nothing is left over from an earlier case in the same test. Call
    // it before building the dialog, which opens on what is stored.
    static void Store(const Stored& s)
    {
        WriteProfileInt(Setting::Wallpapers::InfoShow, s.show);
        WriteProfileString(Setting::Wallpapers::InfoText, QString::fromUtf8(s.text));
        WriteProfileString(Setting::Wallpapers::InfoFontName, s.font);
        WriteProfileInt(Setting::Wallpapers::InfoFontSize, s.size);
        WriteProfileString(Setting::Wallpapers::InfoTextAlign, s.align);
        WriteProfileInt(Setting::Wallpapers::InfoMonitor, s.monitor);
        WriteProfileInt(Setting::Wallpapers::InfoBarShow, s.bar);
        WriteProfileInt(Setting::Wallpapers::InfoBarOpacity, s.opacity);
        WriteProfileInt(Setting::Wallpapers::InfoBarColor, s.color);
        WriteProfileInt(Setting::Wallpapers::InfoPosY, s.posY);
    }

    // Opens the dialog and lets its first preview request run.
    static void Open(CWallpaperInfoDialog& dialog)
    {
        // Shown without running a modal loop, so control returns to the test, which then sends the
        // input itself.
        dialog.show();
        QCoreApplication::processEvents();
    }

    // Picks a row on the closed list: Home goes to row 0 and each Down moves one further, so row 3
    // takes Home and three Downs. Keys make the combo box report a user's choice, which
    // setCurrentIndex alone does not. A failed ASSERT here leaves only this helper; the calling
    // test runs on, marked as failed.
    static void Choose(QComboBox* combo, int row)
    {
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), row);
    }

    // Clicks near the left edge, on the box itself. QTest's default is the centre of the widget,
    // which can lie beyond the end of a short label, where a click does not toggle.
    static void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    // Drops the variables menu and picks the item with that command.
    static void ChooseVariable(CWallpaperInfoDialog& dialog, int commandId)
    {
        QMenu* menu = dialog.VariablesMenu();
        // Queued before the click because the open menu can hold up the click until it closes; the
        // zero timer then fires while the menu is showing.
        QTimer::singleShot(0, menu, [menu, commandId] {
            for (QAction* action : menu->actions()) {
                // The item is found by the command id in its data, so the helper depends neither
                // on the order of the items nor on their language. An unknown id triggers nothing.
                if (action->data().toInt() == commandId)
                    action->trigger();
            }
            // Closes the menu even when no item matched, since trigger() does not close it and the
            // click below could otherwise keep waiting.
            menu->close();
        });
        QTest::mouseClick(dialog.Item<MenuButton>(IDC_VARIABLES), Qt::LeftButton);
    }

    // Returns a copy that later redraws leave alone, so a test can hold a picture from before a
    // change. The fixed format matters because images of different formats compare as unequal even
    // when they look the same.
    static QImage Preview(const CWallpaperInfoDialog& dialog)
    {
        return dialog.Item<PreviewPicture>(IDC_PREVIEW_PICTURE)
            ->Picture()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    TestEnv m_env;
    std::shared_ptr<FakeMonitorSource> m_monitors = std::make_shared<FakeMonitorSource>();
    std::shared_ptr<IMonitorSource> m_previousMonitors;
    // Held by its own type as well as being installed as the current setter, so that tests can
    // read Calls().
    std::shared_ptr<FakeDesktopWallpaperSetter> m_setter = std::make_shared<FakeDesktopWallpaperSetter>();
    std::shared_ptr<IDesktopWallpaperSetter> m_previousSetter;
};

// Most fields differ from the defaults of Stored, so a control that ignored its setting would show
// up here.
TEST_F(WallpaperInfoDialogTest, OpensOnTheStoredSettings)
{
    Stored s;
    // Stored with CR LF line ends; the text box gives the same two lines back with a bare LF.
    s.text = "Line one\r\nLine two";
    s.size = 30;
    s.align = "Right";
    s.monitor = 1;
    s.opacity = 60;
    s.color = 0x0000FF;
    // Above the slider's top value on purpose: 150 opens as 100.
    s.posY = 150;
    Store(s);
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    EXPECT_TRUE(dialog.Item<QCheckBox>(IDC_SHOW_INFO)->isChecked());
    EXPECT_EQ(dialog.Item<QPlainTextEdit>(IDC_TEXT)->toPlainText(), "Line one\nLine two");
    EXPECT_EQ(dialog.GetSelectedFontName(), "Arial") << "the usual face is found through its metric twin";
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_FONT_SIZE)->currentText(), "30%");
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_FONT_SIZE)->count(), 28);
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_ALIGN)->currentText(), "Right");
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_MONITOR)->count(), 2);
    // The row text is the index plus one, then the monitor's name, so stored index 1 reads "2 -
    // RIGHT".
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_MONITOR)->currentText(), "2 - RIGHT");
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_BAR)->currentText(), "Show");
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_OPACITY)->text(), "60");
    EXPECT_EQ(dialog.Item<ColorButton>(IDC_BAR_COLOR)->Color(), QColor(255, 0, 0));
    EXPECT_EQ(dialog.Item<ClickSlider>(IDC_INFO_POSITION)->value(), 100);
    EXPECT_EQ(dialog.Item<UpDownControl>(IDC_OPACITY_SPIN)->Maximum(), 100);
    // Opening on valid values, or on a position out of range, raises no message.
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

// With two monitors the valid indexes are 0 and 1, so 5, -1 and 2 (the first one past the end) all
// open on row 0. Sizes 35 and 0 have no row and give "100%", while 300 has its own row and is
// kept. An unknown font opens on the first row of the font list.
TEST_F(WallpaperInfoDialogTest, StoredValuesWithoutTheirRowOpenOnTheDefaultRow)
{
    struct Case
    {
        const char* font;
        int size;
        int monitor;
        const char* sizeRow;
        int fontRow; // -1: the row of the stored name
    };
    const Case cases[] = {
        {"Arial", 35, 5, "100%", -1},
        {"No Such Face 42", 300, -1, "300%", 0},
        {"Arial", 0, 2, "100%", -1},
    };
    for (const Case& c : cases) {
        // Names the case by its size in a failure message; the three sizes differ.
        SCOPED_TRACE(c.size);
        Stored s;
        s.font = c.font;
        s.size = c.size;
        s.monitor = c.monitor;
        Store(s);
        CWallpaperInfoDialog dialog(m_engineState);
        Open(dialog);
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_FONT_SIZE)->currentText(), c.sizeRow);
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_MONITOR)->currentIndex(), 0);
        // For a known font the name is compared and not the row, because the row depends on which
        // fonts the machine has.
        if (c.fontRow >= 0)
            EXPECT_EQ(dialog.Item<QComboBox>(IDC_FONT)->currentIndex(), c.fontRow);
        else
            EXPECT_EQ(dialog.GetSelectedFontName(), c.font);
        // Apply writes back what the dialog shows.
        ASSERT_TRUE(dialog.OnBnClickedApply());
        // The value out of range is replaced in the store too: a stored 5 is 0 after Apply.
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoMonitor), 0);
        // chopped(1) drops the percent sign, so "300%" is compared as the number 300.
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoFontSize), QString(c.sizeRow).chopped(1).toInt());
        EXPECT_EQ(GetInfoFontName(), dialog.GetSelectedFontName());
    }
}

// The stored bar setting is 1 throughout the first part, so the bar's controls being off there
// shows that they need the check box as well as the bar. The test then ticks the box, which
// enables everything, and last hides the bar, which turns off just its three controls.
TEST_F(WallpaperInfoDialogTest, CheckBoxAndBarDecideWhatIsEnabled)
{
    Stored s;
    s.show = 0;
    Store(s);
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    // Controls that follow the check box alone; they stay enabled when the bar is hidden.
    const int showOnly[] = {IDC_TEXT,    IDC_VARIABLES, IDC_FONT,          IDC_FONT_SIZE, IDC_ALIGN,
                            IDC_MONITOR, IDC_BAR,       IDC_INFO_POSITION, IDC_RESET};
    // Controls that need both the check box and a shown bar.
    const int barOnly[] = {IDC_OPACITY, IDC_OPACITY_SPIN, IDC_BAR_COLOR};
    for (int id : showOnly)
        EXPECT_FALSE(dialog.Item(id)->isEnabled()) << id;
    for (int id : barOnly)
        EXPECT_FALSE(dialog.Item(id)->isEnabled()) << id;
    // The casts give the braced list a single element type. These four must work in every state,
    // or the user could not leave the dialog or store the unticked box.
    for (int id : {IDC_APPLY, int(IDOK), int(IDCANCEL), IDC_HELP_BUTTON})
        EXPECT_TRUE(dialog.Item(id)->isEnabled()) << id;
    // With the information off the preview is a flat dark grey, sampled at two opposite corners
    // and at a point near the top where text could be.
    QImage preview = Preview(dialog);
    ASSERT_FALSE(preview.isNull());
    for (const QPoint p : {QPoint(0, 0), QPoint(preview.width() / 2, preview.height() / 10),
                           QPoint(preview.width() - 1, preview.height() - 1)})
        EXPECT_EQ(preview.pixelColor(p), QColor(32, 32, 32)) << p.x() << "," << p.y();

    ClickBox(dialog.Item<QCheckBox>(IDC_SHOW_INFO));
    // Lets the preview request made by the click run before the picture is read again.
    QCoreApplication::processEvents();
    for (int id : showOnly)
        EXPECT_TRUE(dialog.Item(id)->isEnabled()) << id;
    for (int id : barOnly)
        EXPECT_TRUE(dialog.Item(id)->isEnabled()) << id;
    preview = Preview(dialog);
    // The sample gradient: no blue in the bottom row, red and green rising
    // to the right.
    const int w = preview.width();
    const int h = preview.height();
    // The bottom right corner, in integer arithmetic: for a width of 200, red and green are 199 *
    // 255 / 200 = 253 and blue is 0.
    EXPECT_EQ(preview.pixelColor(w - 1, h - 1), QColor((w - 1) * 255 / w, (w - 1) * 255 / w, 0));

    // Row 0 hides the bar.
    Choose(dialog.Item<QComboBox>(IDC_BAR), 0);
    for (int id : showOnly)
        EXPECT_TRUE(dialog.Item(id)->isEnabled()) << id;
    for (int id : barOnly)
        EXPECT_FALSE(dialog.Item(id)->isEnabled()) << id;
}

// The bar is off, so whatever differs between the pictures before and after typing comes from the
// text alone.
TEST_F(WallpaperInfoDialogTest, PreviewShowsTheTextAsTyped)
{
    Stored s;
    s.text = "";
    s.bar = 0;
    s.posY = 50;
    Store(s);
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    const QImage empty = Preview(dialog);
    auto* text = dialog.Item<QPlainTextEdit>(IDC_TEXT);
    text->setFocus();
    QTest::keyClicks(text, "Mountain lake");
    QCoreApplication::processEvents();
    const QImage typed = Preview(dialog);
    EXPECT_NE(typed, empty);
    // The text lands halfway down (the slider reads 50) and across the middle.
    QRect changed;
    for (int y = 0; y < typed.height(); ++y)
        for (int x = 0; x < typed.width(); ++x)
            if (typed.pixelColor(x, y) != empty.pixelColor(x, y))
                changed |= QRect(x, y, 1, 1);
    // Without a changed pixel the centre would mean nothing, so the test stops here.
    ASSERT_FALSE(changed.isNull());
    // The tolerances leave room for font differences: in a picture 200 high the centre may lie
    // from 50 to 150, and in one 200 wide from 75 to 125.
    EXPECT_NEAR(changed.center().y(), typed.height() / 2.0, typed.height() / 4.0);
    EXPECT_NEAR(changed.center().x(), typed.width() / 2.0, typed.width() / 8.0);

    // Moving the slider redraws when the mouse lets go.
    const int previews = dialog.PreviewCount();
    auto* slider = dialog.Item<ClickSlider>(IDC_INFO_POSITION);
    // Moves the value from 50 to 0 without any mouse event; the release on the next line stands
    // for the end of a drag.
    slider->setValue(0);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, 2));
    QCoreApplication::processEvents();
    // The count proves that a redraw took place, and the comparison after it that the text has
    // moved.
    EXPECT_GT(dialog.PreviewCount(), previews);
    EXPECT_NE(Preview(dialog), typed);
}

TEST_F(WallpaperInfoDialogTest, VariablesMenuInsertsAtTheCaret)
{
    Stored s;
    s.text = "Photo: ";
    Store(s);
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    auto* text = dialog.Item<QPlainTextEdit>(IDC_TEXT);
    // The caret starts at the beginning of the text, so without this the variable would land in
    // front of "Photo: ".
    text->moveCursor(QTextCursor::End);
    const int previews = dialog.PreviewCount();
    ChooseVariable(dialog, ID_INSERT_FOLDER_PATH);
    EXPECT_EQ(text->toPlainText(), "Photo: $FOLDER_PATH");
    // The insertion has already changed the text; the preview catches up once the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_GT(dialog.PreviewCount(), previews);

    // A selection is replaced.
    text->selectAll();
    ChooseVariable(dialog, ID_INSERT_FILENAME_EXTENSION);
    EXPECT_EQ(text->toPlainText(), "$FILENAME_EXTENSION");
    // The menu's three items, in order.
    QStringList items;
    // Reads the texts in menu order, so a renamed, added or reordered item fails the comparison.
    for (QAction* action : dialog.VariablesMenu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"File name (no extension)", "File name (with extension)", "Folder path"}));
}

// Every value that Reset touches is stored away from its default, so each check needs a real
// change: the position goes from 80 to 10 and the alignment from Left to row 1, Center. The bar,
// its opacity and its colour are stored away from the defaults of Stored too, to show that they
// survive.
TEST_F(WallpaperInfoDialogTest, ResetKeepsTheCheckBoxBarOpacityAndColour)
{
    Stored s;
    s.text = "Anything";
    s.size = 200;
    s.align = "Left";
    s.monitor = 1;
    s.bar = 0;
    s.opacity = 70;
    // Pure green is the same number whichever end red is stored at, so this test does not depend
    // on the byte order.
    s.color = 0x00FF00;
    s.posY = 80;
    Store(s);
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    QTest::mouseClick(dialog.Item<QPushButton>(IDC_RESET), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Item<QPlainTextEdit>(IDC_TEXT)->toPlainText(), "$FILENAME_NOEXTENSION");
    EXPECT_TRUE(dialog.GetSelectedFontName().startsWith("Arial"));
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_FONT_SIZE)->currentText(), "100%");
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_ALIGN)->currentIndex(), 1);
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_MONITOR)->currentIndex(), 0);
    EXPECT_EQ(dialog.Item<ClickSlider>(IDC_INFO_POSITION)->value(), 10);
    EXPECT_TRUE(dialog.Item<QCheckBox>(IDC_SHOW_INFO)->isChecked());
    EXPECT_EQ(dialog.Item<QComboBox>(IDC_BAR)->currentIndex(), 0);
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_OPACITY)->text(), "70");
    EXPECT_EQ(dialog.Item<ColorButton>(IDC_BAR_COLOR)->Color(), QColor(0, 255, 0));
}

TEST_F(WallpaperInfoDialogTest, ApplyStoresEverythingAndSetsTheWallpaper)
{
    Store(Stored{});
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    auto* text = dialog.Item<QPlainTextEdit>(IDC_TEXT);
    // The first key typed replaces the selection, so the stored text does not remain in front.
    text->selectAll();
    text->setFocus();
    QTest::keyClicks(text, "Top");
    // Return must reach the text box as a new line and not press the dialog's default button; the
    // visibility check below would catch that.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "$FOLDER_PATH");
    // Row 3 is 60%, the size expected in the store below.
    Choose(dialog.Item<QComboBox>(IDC_FONT_SIZE), 3);
    Choose(dialog.Item<QComboBox>(IDC_ALIGN), 0);
    Choose(dialog.Item<QComboBox>(IDC_MONITOR), 1);
    auto* opacity = dialog.Item<QLineEdit>(IDC_OPACITY);
    opacity->selectAll();
    QTest::keyClicks(opacity, "80");
    dialog.Item<ColorButton>(IDC_BAR_COLOR)->ChooseColor(QColor(0, 0, 255));
    dialog.Item<ClickSlider>(IDC_INFO_POSITION)->setValue(90);
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the text starts a new line";

    // No event processing follows the click, so storing the values and setting the wallpaper have
    // to be finished when it returns.
    QTest::mouseClick(dialog.Item<QPushButton>(IDC_APPLY), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoShow), 1);
    // The line break typed with Return is stored as CR LF, the reverse of what opening does.
    EXPECT_EQ(GetInfoText(), "Top\r\n$FOLDER_PATH");
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoFontSize), 60);
    EXPECT_EQ(GetProfileString(Setting::Wallpapers::InfoTextAlign), "Left");
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoMonitor), 1);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoBarShow), 1);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoBarOpacity), 80);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoBarColor), 0xFF0000);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoPosY), 90);
    // One call covers both monitors.
    EXPECT_EQ(m_setter->Calls().size(), 1) << "the wallpaper is composed and set at once";

    // Cancel afterwards keeps what Apply stored.
    Choose(dialog.Item<QComboBox>(IDC_ALIGN), 2);
    // The alignment was changed to Right just before, so the checks below would notice if Cancel
    // stored it; the setter count stays at one as well.
    QTest::mouseClick(dialog.Item<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(GetProfileString(Setting::Wallpapers::InfoTextAlign), "Left");
    EXPECT_EQ(m_setter->Calls().size(), 1);
}

TEST_F(WallpaperInfoDialogTest, OkStoresAndCloses)
{
    Store(Stored{});
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    Choose(dialog.Item<QComboBox>(IDC_ALIGN), 2);
    Choose(dialog.Item<QComboBox>(IDC_BAR), 0);
    // Unticked last, because it disables the lists used just above. Their values are still stored:
    // the alignment is Right and the bar hidden although both lists are off by then.
    ClickBox(dialog.Item<QCheckBox>(IDC_SHOW_INFO));
    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoShow), 0);
    EXPECT_EQ(GetProfileString(Setting::Wallpapers::InfoTextAlign), "Right");
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoBarShow), 0);
    // The wallpaper is set again even with the information turned off.
    EXPECT_EQ(m_setter->Calls().size(), 1);
}

// Each case sits just outside a limit: opacity 0 and 101 around the range 1 to 100, and 4097
// characters against 4096.
TEST_F(WallpaperInfoDialogTest, InvalidValuesAreReportedAndNothingIsStored)
{
    struct Case
    {
        const char* name;
        int opacity;
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {"opacity 0", 0, "Name", "Orvela|warning|Please enter an integer between 1 and 100."},
        {"opacity 101", 101, "Name", "Orvela|warning|Please enter an integer between 1 and 100."},
        {"text too long", 25, QString(4097, QLatin1Char('x')), "Orvela|warning|Enter no more than 4096 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log outlives a case, so it is removed to make first() below the message of this one.
        QFile::remove(m_env.MessageBoxLog());
        Stored s;
        s.opacity = c.opacity;
        Store(s);
        // Written after Store, which has put the default text there.
        WriteProfileString(Setting::Wallpapers::InfoText, c.text);
        WriteProfileString(Setting::Wallpapers::InfoTextAlign, "Center");
        // The setter is shared by all the cases, so its calls are compared with the count at the
        // start of this one.
        const qsizetype setCalls = m_setter->Calls().size();
        CWallpaperInfoDialog dialog(m_engineState);
        Open(dialog);
        // Shown as soon as the dialog reads its data.
        ASSERT_FALSE(m_env.MessageBoxLines().isEmpty());
        EXPECT_EQ(m_env.MessageBoxLines().first(), c.message);

        // A valid change that would reach the store if the bad value did not hold back the whole
        // set.
        Choose(dialog.Item<QComboBox>(IDC_ALIGN), 0);
        QTest::mouseClick(dialog.Item<QPushButton>(IDC_APPLY), Qt::LeftButton);
        // OK is tried right after the refused Apply and must leave the dialog open too.
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(GetProfileString(Setting::Wallpapers::InfoTextAlign), "Center");
        EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoBarOpacity), c.opacity);
        EXPECT_EQ(m_setter->Calls().size(), setCalls);
        EXPECT_EQ(m_env.MessageBoxLines().last(), c.message);
    }
}

// The opacity stays invalid while the user works in another field. Typing there must neither
// repeat the message nor pull the focus back to the opacity.
TEST_F(WallpaperInfoDialogTest, AnInvalidOpacityIsReportedOncePerChangeAndLeavesTheTextToTheUser)
{
    Store(Stored{});
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    ASSERT_TRUE(m_env.MessageBoxLines().isEmpty());
    auto* opacity = dialog.Item<QLineEdit>(IDC_OPACITY);
    opacity->setFocus();
    opacity->selectAll();
    // Replaces the selected 25 by a single 0, which is one change and so exactly one message.
    QTest::keyClick(opacity, Qt::Key_0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{"Orvela|warning|Please enter an integer between 1 and 100."});

    // The information text is typed whole, in its own field, with no
    // message about the opacity.
    auto* text = dialog.Item<QPlainTextEdit>(IDC_TEXT);
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, "short");
    QCoreApplication::processEvents();
    EXPECT_EQ(text->toPlainText(), "short");
    // The focus is still in the text box after five typed characters, each of which changed the
    // dialog's data.
    EXPECT_EQ(dialog.focusWidget(), text);
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1) << m_env.MessageBoxLines().join('\n').toStdString();
}

TEST_F(WallpaperInfoDialogTest, TheFontListNamesEachFamilyOnceWithoutItsFoundry)
{
    // A name stored with its foundry, as an earlier version did.
    Stored s;
    s.font = "Nimbus Sans [urw]";
    Store(s);
    CWallpaperInfoDialog dialog(m_engineState);
    Open(dialog);
    auto* fonts = dialog.Item<QComboBox>(IDC_FONT);
    QStringList names;
    for (int i = 0; i < fonts->count(); ++i)
        names << fonts->itemText(i);
    for (const QString& name : names) {
        EXPECT_FALSE(name.contains('[')) << name.toStdString();
        // Counts the rows equal to this name without regard to case. The anchors keep "Arial
        // Black" from counting as "Arial", and escaping lets a name hold pattern characters. Each
        // name matches itself, so a count of 1 means no duplicate.
        EXPECT_EQ(names
                      .filter(QRegularExpression("^" + QRegularExpression::escape(name) + "$",
                                                 QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  1)
            << name.toStdString();
    }
    // Checked only where the system has this family, with or without a foundry in brackets, since
    // the row exists only then.
    if (!QFontDatabase::families().filter(QRegularExpression("^Nimbus Sans( \\[.*\\])?$")).isEmpty()) {
        EXPECT_EQ(fonts->currentText(), "Nimbus Sans");
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
        // OK writes the plain name over the stored one with the foundry.
        EXPECT_EQ(GetProfileString(Setting::Wallpapers::InfoFontName), "Nimbus Sans");
    }
}

TEST_F(WallpaperInfoDialogTest, HelpOpensTheDialogsTopic)
{
    QList<int> contexts;
    // The hook is shared by all dialogs and holds a reference to a local list, so it has to be
    // cleared below before that list goes out of scope.
    ResourceDialog::SetHelpHook([&contexts](int context) { contexts << context; });
    {
        CWallpaperInfoDialog dialog(m_engineState);
        Open(dialog);
        QTest::mouseClick(dialog.Item<QPushButton>(IDC_HELP_BUTTON), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_F1);
    }
    ResourceDialog::SetHelpHook({});
    // One entry comes from the Help button and one from F1, both with this dialog's id.
    EXPECT_EQ(contexts, (QList<int>{IDD_WALLPAPER_INFO, IDD_WALLPAPER_INFO}));
}

TEST_F(WallpaperInfoDialogTest, ShowsItsFrenchTexts)
{
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    {
        // Built after the French resources are loaded, and destroyed by the end of this block
        // before English is put back for the tests that follow.
        CWallpaperInfoDialog dialog(m_engineState);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Information du fond d'écran");
        EXPECT_EQ(dialog.Item<QComboBox>(IDC_BAR)->itemText(0), "Ne pas afficher");
        EXPECT_EQ(dialog.VariablesMenu()->actions().value(2)->text(), "Chemin du dossier");
    }
    UseEnglishResources();
}

} // namespace
