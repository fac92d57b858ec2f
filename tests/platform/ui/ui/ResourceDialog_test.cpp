// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <optional>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/support/TestEnv.h"
#include "UiSampleResourceIds.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClickSlider.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResImages.h"
#include "platform/ui/ResourceDialog.h"
#include "platform/ui/UpDownControl.h"

namespace {

// Gives each dialog test the UiSample resources and the application title "Sample", which the
// expected log lines start with, as in "Sample|warning|...". Resources, title and help hook
// outlive a single dialog, so they are set before each test, and the language and hook are put
// back after it.
class UiFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to look for
        // controls in templates that did not load.
        ASSERT_TRUE(InitResources(QStringLiteral("UiSample")));
        SetAppTitle(QStringLiteral("Sample"));
        ClearMessageBoxAnswers();
    }
    void TearDown() override
    {
        // A test may have switched to French and failed before switching back, which would change
        // the texts the next test reads.
        UseEnglishResources();
        // The help test installs a lambda that refers to a local list of its body. That list is
        // gone by now, so the hook must go before another dialog could call it.
        ResourceDialog::SetHelpHook({});
    }
    TestEnv env; // its own message-box log
};

// The dialog of the sample program with its members, as a program's dialog
// class would be written.
class SampleDialog : public ResourceDialog
{
  public:
    SampleDialog() : ResourceDialog(IDD_SAMPLE_SETTINGS) {}
    // The starting values are the reference for the tests: after a failed check or a cancel the
    // members must still hold them.
    int seconds = 30;
    QString name = QStringLiteral("Holiday");
    bool calendar = true;
    // Index into the radio group that begins at IDC_RANDOM, counted from 0: 1 checks
    // IDC_ASCENDING, and choosing IDC_DESCENDING stores 2.
    int order = 1;
    int opacity = 40;

  protected:
    bool OnInitDialog() override
    {
        // The ranges come before the base class call because a Qt slider clamps a value to the
        // range in force at the moment it is set. This range only bounds the arrows; a typed
        // number is checked by the exchange.
        Item<UpDownControl>(IDC_SECONDS_SPIN)->SetRange(1, 59);
        Item<QSlider>(IDC_OPACITY)->setRange(0, 100);
        return ResourceDialog::OnInitDialog();
    }
    // One routine serves both directions, members to controls and back. The order of the calls is
    // the order of the checks: the name is handled before the seconds, which lets a test see that
    // a later failure also keeps the earlier member unchanged.
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Text(IDC_NAME, name, 10);
        // Repeats the 1 to 59 of the up-down control, so the two ranges must be changed together.
        // Otherwise the arrows could reach a number that OK refuses.
        dx.Int(IDC_SECONDS, seconds, 1, 59);
        dx.Check(IDC_SHOW_CALENDAR, calendar);
        // Takes the id of the first button of the group; the others are found through it.
        dx.Radio(IDC_RANDOM, order);
        dx.Slider(IDC_OPACITY, opacity);
    }
};

TEST_F(UiFixture, TemplateControlsAreNamedByIdAndPlacedInDialogUnits)
{
    ResourceDialog dialog(IDD_SAMPLE_SETTINGS);
    ASSERT_TRUE(dialog.TemplateFound());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sample settings"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("200"));

    // Base units follow from the font, which differs between machines, so the expected pixels are
    // computed from the dialog's own font. A base of 0 would turn the expected positions into 0,
    // hence the two asserts.
    const QSize base = ResourceDialog::DialogBaseUnits(dialog.font());
    ASSERT_GT(base.width(), 0);
    ASSERT_GT(base.height(), 0);
    // Dialog units by the Windows rule: x * base / 4, y * base / 8, rounded.
    auto px = [](int units, int baseUnit, int divisor) { return (units * baseUnit + divisor / 2) / divisor; };

    auto* edit = dialog.Item<QLineEdit>(IDC_SECONDS);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->objectName(), QStringLiteral("1001"));
    EXPECT_EQ(ResourceDialog::ControlId(edit), IDC_SECONDS);
    // With a base width of 7, 14 units give (14 * 7 + 2) / 4 = 25, which is 24.5 rounded up.
    EXPECT_EQ(edit->geometry().x(), px(14, base.width(), 4));
    EXPECT_EQ(edit->geometry().y(), px(20, base.height(), 8));
    // The width is the difference of the two rounded edges, not a rounded width, so controls that
    // share an edge meet without a gap. With a base of 5, a control from unit 1 to 2 covers pixels
    // 1 to 3 and is 2 wide, while 1 unit rounded alone would give 1.
    EXPECT_EQ(edit->geometry().width(), px(54, base.width(), 4) - px(14, base.width(), 4));
    EXPECT_EQ(dialog.size(), QSize(px(220, base.width(), 4), px(140, base.height(), 8)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog without RESIZE keeps its size";

    EXPECT_TRUE(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR));
    EXPECT_TRUE(dialog.Item<ClickSlider>(IDC_OPACITY));
    EXPECT_TRUE(dialog.Item<QComboBox>(IDC_CHOICES));
    // The three buttons stand for the values 0, 1 and 2 of the exchanged member.
    EXPECT_EQ(dialog.RadioGroup(IDC_RANDOM).size(), 3);
    // The buddy is the edit that the arrows read and write, so a wrong pairing would step another
    // number.
    EXPECT_EQ(dialog.Item<UpDownControl>(IDC_SECONDS_SPIN)->Buddy(), edit);
    // An id that the template does not have gives a null pointer, so callers can test for a
    // control.
    EXPECT_EQ(dialog.Item(4242), nullptr);

    // Bold group box; the controls inside its frame stay in the dialog font.
    auto* group = dialog.Item<QGroupBox>(IDC_INTERVAL_GROUP);
    ASSERT_TRUE(group);
    // Qt widgets inherit the font of their parent, so a bold group box would make its children
    // bold. The normal weight of the edit and the check box shows that the bold font does not
    // spread.
    EXPECT_EQ(group->font().weight(), QFont::Bold);
    EXPECT_EQ(edit->font().weight(), QFont::Normal);
    EXPECT_EQ(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR)->font().weight(), QFont::Normal);
    // Both rectangles are in parent coordinates, so the comparison has a meaning only while the
    // group box and the edit have the same parent.
    EXPECT_TRUE(group->geometry().contains(edit->geometry()));

    // Image buttons: OK, Cancel and Help by convention, Apply by its flag.
    constexpr int kImageButtons[] = {IDOK, IDCANCEL, IDHELP, IDC_APPLY};
    for (int id : kImageButtons) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(dialog.Item<QPushButton>(id)->icon().isNull());
    }
    // The default button is what Return triggers from an edit; the test that ends the dialog from
    // the keyboard depends on it.
    EXPECT_TRUE(dialog.Item<QPushButton>(IDOK)->isDefault());
}

TEST_F(UiFixture, ButtonBitmapsTakeMagentaAsTransparent)
{
    const QImage image = LoadMaskedBitmap(IDB_OK).toImage();
    ASSERT_FALSE(image.isNull());
    // The corner pixel belongs to the magenta background, so it must have become fully
    // transparent.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // QColor compares alpha as well, and this colour has alpha 255, so the drawn part must be
    // opaque as well as green.
    EXPECT_EQ(image.pixelColor(8, 8), QColor(0, 128, 0));
}

TEST_F(UiFixture, ResizableTemplateNeverShrinksBelowItsSize)
{
    ResourceDialog dialog(IDD_RESIZABLE);
    // The size from the template is the lower bound and the maximum lies above it, whereas the
    // sample settings dialog has equal bounds.
    EXPECT_EQ(dialog.minimumSize(), dialog.size());
    EXPECT_GT(dialog.maximumSize().width(), dialog.size().width());
}

TEST_F(UiFixture, ValuesReachTheControlsWithoutFiringChangeHandlers)
{
    SampleDialog dialog;
    int changes = 0;
    // The handlers are connected after the construction and before show(), because the members
    // reach the controls when the dialog is shown. A program's change handler would otherwise take
    // the first filling for an edit by the user.
    QObject::connect(dialog.Item<QLineEdit>(IDC_SECONDS), &QLineEdit::textChanged, [&] { ++changes; });
    QObject::connect(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR), &QCheckBox::stateChanged, [&] { ++changes; });
    QObject::connect(dialog.Item<QSlider>(IDC_OPACITY), &QSlider::valueChanged, [&] { ++changes; });
    dialog.show();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_SECONDS)->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_NAME)->text(), QStringLiteral("Holiday"));
    EXPECT_TRUE(dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR)->isChecked());
    // The member order is 1, which is the second button of the group.
    EXPECT_TRUE(dialog.Item<QRadioButton>(IDC_ASCENDING)->isChecked());
    EXPECT_EQ(dialog.Item<QSlider>(IDC_OPACITY)->value(), 40);
}

// One entry typed into the seconds edit, with a valid name beside it and the exact log line
// expected, in the form title|kind|text.
struct BadEntry
{
    const char* seconds;
    const char* name;
    const char* message;
};

// Two rules are told apart: 75 and 0 are integers outside 1 to 59 and get the range message, while
// an empty text and 99999999999, which is above the 32-bit maximum of 2147483647, do not count as
// integers at all.
constexpr BadEntry kBadEntries[] = {
    {"75", "Beach", "Sample|warning|Please enter an integer between 1 and 59."},
    {"0", "Beach", "Sample|warning|Please enter an integer between 1 and 59."},
    {"", "Beach", "Sample|warning|Please enter an integer."},
    {"99999999999", "Beach", "Sample|warning|Please enter an integer."},
};

// OK with a bad entry: the message names the rule, the focus goes to the
// edit, the dialog stays open and not one member changes (not even the name,
// exchanged before the failing edit).
TEST_F(UiFixture, FailedCheckShowsTheMessageFocusesTheEditAndStoresNothing)
{
    for (const BadEntry& bad : kBadEntries) {
        SCOPED_TRACE(bad.seconds);
        // The log belongs to the fixture and lasts for the whole loop; without this the second
        // entry would also find the line of the first.
        QFile::remove(env.MessageBoxLog());
        SampleDialog dialog;
        dialog.show();
        // A valid new name makes a partial store visible: if the name were written before the
        // seconds fail, the member would read "Beach".
        dialog.Item<QLineEdit>(IDC_NAME)->setText(QString::fromUtf8(bad.name));
        auto* edit = dialog.Item<QLineEdit>(IDC_SECONDS);
        edit->setText(QString::fromUtf8(bad.seconds));
        // The check box is exchanged after the seconds, so the members on both sides of the
        // failing one are covered.
        dialog.Item<QCheckBox>(IDC_SHOW_CALENDAR)->setChecked(false);
        QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);

        EXPECT_EQ(env.MessageBoxLines(), QStringList{QString::fromUtf8(bad.message)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), edit);
        // The whole entry is selected, so that typing replaces it. For the empty entry both sides
        // are empty.
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_EQ(dialog.seconds, 30);
        EXPECT_EQ(dialog.name, QStringLiteral("Holiday"));
        EXPECT_TRUE(dialog.calendar);
    }
}

TEST_F(UiFixture, OverlongTextFailsWithTheLengthMessage)
{
    SampleDialog dialog;
    // Longer than the limit of 10 in the exchange. QLineEdit cuts a text set beyond its maximum
    // length, so a fixed limit on the edit would lose the end of a stored name just by showing it.
    dialog.name = QStringLiteral("A stored name of 28 letters");
    dialog.show();
    // A longer stored text is shown whole, and fails the check.
    EXPECT_EQ(dialog.Item<QLineEdit>(IDC_NAME)->text(), dialog.name);
    // Passing true reads the controls into the members, as OK does, but without closing the
    // dialog; false is returned when a check fails.
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(env.MessageBoxLines(), QStringList{QStringLiteral("Sample|warning|Enter no more than 10 characters.")});
    EXPECT_EQ(dialog.focusWidget(), dialog.Item<QLineEdit>(IDC_NAME));

    // A fitting text takes no more than the limit from the keyboard.
    SampleDialog fresh;
    fresh.show();
    auto* edit = fresh.Item<QLineEdit>(IDC_NAME);
    edit->clear();
    // Fourteen letters are typed and the first ten stay.
    QTest::keyClicks(edit, QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdefghij"));
}

TEST_F(UiFixture, GoodEntriesAreStoredAndOkEndsTheDialog)
{
    SampleDialog dialog;
    // DoModal() does not return until the dialog ends, so the input has to come from inside its
    // event loop. A timer of 0 ms fires once that loop runs.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Item<QLineEdit>(IDC_SECONDS)->setText(QStringLiteral("45"));
        dialog.Item<QLineEdit>(IDC_NAME)->setText(QStringLiteral("Beach"));
        dialog.Item<QRadioButton>(IDC_DESCENDING)->setChecked(true);
        dialog.Item<QSlider>(IDC_OPACITY)->setValue(70);
        // Return in an edit reaches the default button, so this takes the path of OK with its
        // checks and the storing of values.
        QTest::keyClick(dialog.Item<QLineEdit>(IDC_SECONDS), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.seconds, 45);
    EXPECT_EQ(dialog.name, QStringLiteral("Beach"));
    EXPECT_EQ(dialog.order, 2);
    EXPECT_EQ(dialog.opacity, 70);
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

TEST_F(UiFixture, EscapeCancelsAndStoresNothing)
{
    SampleDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Item<QLineEdit>(IDC_SECONDS)->setText(QStringLiteral("45"));
        // The changed number is in the edit at this moment, so the unchanged member below shows
        // that cancelling skips the exchange.
        QTest::keyClick(dialog.Item<QLineEdit>(IDC_SECONDS), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.seconds, 30);
}

// The arrows step within the range; a number typed out of range is left as
// typed so that OK reports it instead of a silent correction.
TEST_F(UiFixture, UpDownStepsInRangeAndLeavesTypedValuesToTheCheck)
{
    SampleDialog dialog;
    // One step below the upper limit: the first step reaches 59, the second has no room left, and
    // the Down key leads back to 58.
    dialog.seconds = 58;
    dialog.show();
    auto* edit = dialog.Item<QLineEdit>(IDC_SECONDS);
    auto* upDown = dialog.Item<UpDownControl>(IDC_SECONDS_SPIN);
    upDown->Step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("59"));
    upDown->Step(1);
    EXPECT_EQ(edit->text(), QStringLiteral("59"));
    // The key goes to the edit, not to the up-down control, so the edit must pass its arrow keys
    // on to the control beside it.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("58"));

    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("7x5"));
    EXPECT_EQ(edit->text(), QStringLiteral("75")) << "a number edit takes digits only";
    // Moving the focus away is the moment at which a spin box would usually correct its number;
    // here 75 must stay.
    dialog.Item<QLineEdit>(IDC_NAME)->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("75"));
    QTest::mouseClick(dialog.Item<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(env.MessageBoxLines(),
              QStringList{QStringLiteral("Sample|warning|Please enter an integer between 1 and 59.")});
    // Still the value from before the dialog was shown. Neither the steps to 59 and back nor the
    // refused 75 reached the member.
    EXPECT_EQ(dialog.seconds, 58);
}

TEST_F(UiFixture, HelpButtonAndF1AskForTheDialogsHelpContext)
{
    QList<int> contexts;
    // The hook is shared by the dialogs, so one list collects the contexts of the four dialogs
    // below and is cleared between the parts.
    ResourceDialog::SetHelpHook([&](int context) { contexts.append(context); });
    SampleDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.Item<QPushButton>(IDHELP), Qt::LeftButton);
    QTest::keyClick(dialog.Item<QLineEdit>(IDC_NAME), Qt::Key_F1);
    // The context is the id of the template, and each of the two ways must ask exactly once.
    EXPECT_EQ(contexts, (QList<int>{IDD_SAMPLE_SETTINGS, IDD_SAMPLE_SETTINGS}));

    // A dialog without a Help button still answers F1 with its context
    // (the help then shows the start page where it has no page).
    contexts.clear();
    ResourceDialog plain(IDD_RESIZABLE);
    plain.show();
    QTest::keyClick(&plain, Qt::Key_F1);
    EXPECT_EQ(contexts, QList<int>{IDD_RESIZABLE});
    contexts.clear();

    // A Help button of another id, named to the dialog, does the same.
    ResDialog custom;
    // Without a context of its own the dialog uses this id, so both the click and F1 below must
    // report 902.
    custom.id = 902;
    custom.rect = QRect(0, 0, 200, 100);
    ResDialogControl help;
    help.kind = ResControlKind::PushButton;
    help.id = 2026;
    help.text = QStringLiteral("Help");
    help.rect = QRect(7, 7, 60, 14);
    custom.controls.append(help);
    ResourceDialog withHelp(custom);
    withHelp.SetHelpButton(2026);
    withHelp.show();
    QTest::mouseClick(withHelp.Item<QPushButton>(2026), Qt::LeftButton);
    QTest::keyClick(&withHelp, Qt::Key_F1);
    EXPECT_EQ(contexts, (QList<int>{902, 902}));

    // A help context of its own opens on F1 even without a Help button.
    contexts.clear();
    ResourceDialog withContext(IDD_RESIZABLE);
    // 0 is a valid context here and must not be taken for "none set", which would give the
    // template id instead.
    withContext.SetHelpContext(0);
    withContext.show();
    QTest::keyClick(&withContext, Qt::Key_F1);
    EXPECT_EQ(contexts, QList<int>{0});
}

TEST_F(UiFixture, SliderReportsTheReleaseOfAGrooveClick)
{
    ClickSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setPageStep(10);
    slider.resize(200, 24);
    slider.show();
    QSignalSpy released(&slider, &ClickSlider::released);
    // The click lands at 180 of 200 pixels, far from the handle at 0. The exact value depends on
    // the style, so only a single release with a position above 0 is required.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(180, 12));
    ASSERT_EQ(released.size(), 1);
    EXPECT_GT(released.first().first().toInt(), 0);
}

TEST_F(UiFixture, FrenchModuleGivesTheFrenchDialog)
{
    // The language must be chosen before the dialog is built, since the texts are expected from
    // the module in use at construction. The English dialog below is therefore a new one.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(UISAMPLE_FRENCH_RCC)));
    ResourceDialog french(IDD_SAMPLE_SETTINGS);
    EXPECT_EQ(french.windowTitle(), QStringLiteral("Réglages exemple"));
    EXPECT_EQ(french.Item<QCheckBox>(IDC_SHOW_CALENDAR)->text(), QStringLiteral("Afficher le calendrier"));
    // Bitmaps not given in French come from the English module.
    EXPECT_FALSE(french.Item<QPushButton>(IDOK)->icon().isNull());
    UseEnglishResources();
    ResourceDialog english(IDD_SAMPLE_SETTINGS);
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Sample settings"));
}

} // namespace

namespace {

// A multi-line edit with a length limit takes no more from the keyboard,
// shows a longer stored text whole, and fails that one on reading back.
TEST_F(UiFixture, MultiLineEditLimit)
{
    // The template is built in memory, so the test needs no resource for it. Its id and the
    // control id must only agree with the lookups below.
    ResDialog sample;
    sample.id = 901;
    sample.rect = QRect(0, 0, 200, 100);
    ResDialogControl edit;
    edit.kind = ResControlKind::Edit;
    edit.id = 2029;
    edit.rect = QRect(7, 7, 180, 60);
    // MULTILINE makes the control a QPlainTextEdit rather than a QLineEdit, which the typed lookup
    // below confirms.
    edit.flags = {QStringLiteral("MULTILINE"), QStringLiteral("WANTRETURN")};
    sample.controls.append(edit);

    class InfoDialog : public ResourceDialog
    {
      public:
        using ResourceDialog::ResourceDialog;
        QString text;
        // The same call as for a single-line edit; the kind of control behind the id decides how
        // the limit of 10 is kept.
        void DoDataExchange(DataExchange& dx) override { dx.Text(2029, text, 10); }
    };
    InfoDialog dialog(sample);
    dialog.text = QStringLiteral("line 1\nline 2\nline 3");
    dialog.show();
    auto* box = dialog.Item<QPlainTextEdit>(2029);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->toPlainText(), dialog.text);
    // The stored text has 20 characters with its line breaks, so it fails although the user typed
    // nothing.
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(env.MessageBoxLines(), QStringList{QStringLiteral("Sample|warning|Enter no more than 10 characters.")});

    box->clear();
    // QPlainTextEdit has no maximum length of its own, so stopping at ten letters has to come from
    // the dialog code.
    QTest::keyClicks(box, QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("abcdefghij"));
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.text, QStringLiteral("abcdefghij"));
}

} // namespace

namespace {

// The name a screen reader reads for a control: given by the template's
// NAME or TIP string, else its own text, else the static text or group box
// just before it; a drop-down list's value stays its chosen item.
TEST_F(UiFixture, ControlsAreNamedForAssistiveTechnologyFromTheirTemplate)
{
    // Both controls of a case get the same rectangle, so "just before" can only mean the order in
    // the template, not the position on the screen.
    auto control = [](ResControlKind kind, const QString& text, QStringList flags = {}) {
        ResDialogControl c;
        c.kind = kind;
        c.id = -1;
        c.text = text;
        c.rect = QRect(7, 7, 100, 14);
        c.flags = std::move(flags);
        return c;
    };
    struct Case
    {
        const char* what;
        // Placed ahead of the target in the template as the possible source of its name.
        std::optional<ResDialogControl> before;
        ResDialogControl target;
        QString name;
        QString tooltip;
    };
    // Both flags carry the number of a string resource. The TIP string becomes the name and the
    // tooltip, the NAME string only the name.
    const QString tip = QStringLiteral("TIP:%1").arg(IDS_MOVE_UP);
    const QString name = QStringLiteral("NAME:%1").arg(IDS_ORDER);
    // A label loses its closing colon and its mnemonic mark, so "&Seconds:" gives "Seconds", while
    // "&&" stands for one real ampersand. A push button is no label: "Delete" never names the
    // control after it.
    const Case cases[] = {
        {"label before a drop-down list", control(ResControlKind::LText, "Update style:"),
         control(ResControlKind::ComboBox, "", {"DROPDOWNLIST"}), "Update style", ""},
        {"label with a mnemonic", control(ResControlKind::LText, "&Seconds:"), control(ResControlKind::Edit, ""),
         "Seconds", ""},
        {"label with a doubled ampersand", control(ResControlKind::LText, "Tom && Jerry"),
         control(ResControlKind::Edit, ""), "Tom & Jerry", ""},
        {"group box before a list", control(ResControlKind::GroupBox, "Image list"),
         control(ResControlKind::ListView, ""), "Image list", ""},
        {"button showing only a picture", control(ResControlKind::PushButton, "Delete"),
         control(ResControlKind::PushButton, "", {"BITMAP:3015", tip}), "Move up", "Move up"},
        {"named list after a button", control(ResControlKind::PushButton, "Delete"),
         control(ResControlKind::ComboBox, "", {name}), "Order", ""},
        {"the name flag over the label", control(ResControlKind::LText, "minute(s) and"),
         control(ResControlKind::Edit, "", {name}), "Order", ""},
        {"a check box keeps its own text", control(ResControlKind::LText, "Label"),
         control(ResControlKind::CheckBox, "Show &calendar"), "Show calendar", ""},
        {"an editable drop-down list", control(ResControlKind::LText, "Font size:"),
         control(ResControlKind::ComboBox, "", {"DROPDOWN"}), "Font size", ""},
        {"a slider", control(ResControlKind::LText, "Opacity (%):"), control(ResControlKind::Slider, ""), "Opacity (%)",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResDialog sample;
        sample.id = 903;
        sample.rect = QRect(0, 0, 200, 100);
        if (c.before)
            sample.controls.append(*c.before);
        ResDialogControl target = c.target;
        target.id = 2500;
        sample.controls.append(target);
        ResourceDialog dialog(sample);
        auto* combo = dialog.Item<QComboBox>(2500);
        // The second item is chosen, so the value "Collage" can be mistaken neither for the name
        // nor for the first item.
        if (combo) {
            combo->addItems({QStringLiteral("Tile"), QStringLiteral("Collage")});
            combo->setCurrentIndex(1);
        }
        dialog.show();
        QWidget* widget = dialog.Item(2500);
        ASSERT_TRUE(widget);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(node);
        // Compared as std::string so that GoogleTest prints readable text when a case fails.
        EXPECT_EQ(node->text(QAccessible::Name).toStdString(), c.name.toStdString());
        EXPECT_EQ(widget->toolTip().toStdString(), c.tooltip.toStdString());
        if (combo) {
            EXPECT_EQ(node->role(), QAccessible::ComboBox);
            EXPECT_EQ(node->text(QAccessible::Value).toStdString(), "Collage");
            // An editable list holds a line edit that takes the focus itself, so the name must be
            // on that one too.
            if (combo->lineEdit()) {
                EXPECT_EQ(combo->lineEdit()->accessibleName().toStdString(), c.name.toStdString());
            }
        }

        // A control of the owner's put in that place keeps the name (a
        // control read by its own text has no other).
        if (widget->accessibleName().isEmpty())
            continue;
        // A new QLineEdit has no name, so the one read here must have been carried over from the
        // control it replaces.
        auto* own = dialog.SubclassItem(2500, new QLineEdit);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(own)->text(QAccessible::Name).toStdString(),
                  c.name.toStdString());
    }
}

} // namespace
