// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ResourceSampleResourceIds.h"
#include "platform/resources/Resources.h"

namespace {

// Checks resource loading in two ways: through the process-wide module in force, and through local
// ResourceModule objects that parse text directly. The fixture puts the ResourceSample program's
// English module in force before its tests and returns to English after them, because a French
// load changes what later lookups by id give. Its tests read strings, menus, dialogs and bitmaps,
// switch to French and back, and confirm that a failed switch changes nothing. The ResourceText
// tests need no such setup, since they parse string literals and read errors from a QString they
// pass in.
class ResourcesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(InitResources(QStringLiteral("ResourceSample"), &error)) << error.toStdString();
    }
    // Runs even when an ASSERT has ended the test body early, so a test that stops while in French
    // does not affect the next.
    void TearDown() override { UseEnglishResources(); }
};

TEST_F(ResourcesTest, StringsOfSeveralFilesMerge)
{
    EXPECT_EQ(LoadResString(IDS_JANUARY), QStringLiteral("January"));
    EXPECT_EQ(LoadResString(IDS_TWO_LINES), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(LoadResString(IDS_FEBRUARY), QStringLiteral("February"));
    // An unknown id gives an empty text, not an error. Qt compares a null and an empty QString as
    // equal, so this does not tell the two apart.
    EXPECT_EQ(LoadResString(999), QString());
}

TEST_F(ResourcesTest, MenuKeepsPopupsSeparatorsFlagsAndShortcutText)
{
    const std::optional<ResMenu> menu = LoadResMenu(IDR_TRAY);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 1);
    const ResMenuItem& tray = menu->items[0];
    EXPECT_EQ(tray.kind, ResMenuItem::Popup);
    // A separator takes a place among the children like any item, so the four are item, separator,
    // popup and item, and the exit entry has index 3.
    ASSERT_EQ(tray.children.size(), 4);
    EXPECT_EQ(tray.children[0].id, ID_OPEN);
    EXPECT_TRUE(tray.children[0].isDefault);
    EXPECT_EQ(tray.children[1].kind, ResMenuItem::Separator);
    EXPECT_EQ(tray.children[2].kind, ResMenuItem::Popup);
    EXPECT_TRUE(tray.children[2].children[0].checked);
    // The loader leaves the mnemonic "&" and the tab before the shortcut in the text; splitting
    // them is up to whoever shows the menu.
    EXPECT_EQ(tray.children[3].text, QStringLiteral("E&xit\tAlt+F4"));
    EXPECT_FALSE(LoadResMenu(110));
}

TEST_F(ResourcesTest, DialogTemplateHoldsControlsInDialogUnits)
{
    const std::optional<ResDialog> dialog = LoadResDialog(IDD_SAMPLE);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->caption, QStringLiteral("Sample"));
    // Sizes and positions are the template's own dialog units, not pixels, so they do not depend
    // on the font or the screen.
    EXPECT_EQ(dialog->rect.size(), QSize(200, 100));
    EXPECT_EQ(dialog->fontPointSize, 8);
    ASSERT_EQ(dialog->controls.size(), 6);
    const ResDialogControl* edit = dialog->Control(IDC_SECONDS);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->kind, ResControlKind::Edit);
    EXPECT_EQ(edit->rect, QRect(14, 20, 60, 14));
    EXPECT_TRUE(edit->HasFlag(QStringLiteral("number")));
    const ResDialogControl* custom = dialog->Control(IDC_PREVIEW);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->kind, ResControlKind::Custom);
    // Every custom control shares the kind Custom, so the class name in kindName is what tells one
    // from another.
    EXPECT_EQ(custom->kindName, QStringLiteral("PreviewBox"));
    EXPECT_EQ(dialog->controls[2].id, -1);

    // A custom control may leave its class unnamed.
    ResourceModule module;
    QString error;
    // The number straight after CUSTOM has to be taken as the id 2070 and not as a class name. The
    // empty text, the four numbers of the rectangle and the flag follow it.
    ASSERT_TRUE(module.ParseText(QStringLiteral("DIALOG 1 0 0 10 10 {\n CUSTOM 2070 \"\" 1 2 3 4 HIDDEN\n}\n"),
                                 QStringLiteral("x.rc"), &error))
        << error.toStdString();
    EXPECT_EQ(module.Dialog(1)->controls.first().id, 2070);
    EXPECT_TRUE(module.Dialog(1)->controls.first().HasFlag(QStringLiteral("HIDDEN")));
}

TEST_F(ResourcesTest, BitmapByIdFromItsFileName)
{
    const QImage image = LoadResBitmap(IDB_HELP);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255));
    // An id without a bitmap gives a null image, which callers can test with isNull.
    EXPECT_TRUE(LoadResBitmap(3010).isNull());
}

// The dialog shell's OK, Cancel and Help bitmaps are the platform's part of
// every module; a program that gives one itself (this one's own help bitmap
// is green where the platform's is blue) has its own in force.
TEST_F(ResourcesTest, PlatformButtonBitmapsJoinTheModuleAndTheProgramsOwnWins)
{
    for (int id : {IDB_OK, IDB_CANCEL, IDB_HELP}) {
        SCOPED_TRACE(id);
        const QImage image = LoadResBitmap(id);
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255));
    }
    // Green at (3, 3) proves that the program's bitmap won; the size and the magenta corner
    // checked in the loop are the same for both.
    EXPECT_EQ(LoadResBitmap(IDB_HELP).pixelColor(3, 3), QColor(0, 128, 0));
    // The French module must keep both rules: the platform's OK bitmap is there, and the program's
    // own help bitmap still wins.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(SAMPLE_FRENCH_RCC)));
    EXPECT_FALSE(LoadResBitmap(IDB_OK).isNull());
    EXPECT_EQ(LoadResBitmap(IDB_HELP).pixelColor(3, 3), QColor(0, 128, 0));
}

TEST_F(ResourcesTest, FrenchModuleSwitchesStringsAndMenusAndBack)
{
    QString error;
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(SAMPLE_FRENCH_RCC), &error)) << error.toStdString();
    EXPECT_TRUE(FrenchResourcesInForce());
    EXPECT_EQ(ResourceLanguage(), QStringLiteral("french"));
    EXPECT_EQ(LoadResString(IDS_JANUARY), QStringLiteral("Janvier"));
    EXPECT_EQ(LoadResString(IDS_FEBRUARY), QStringLiteral("Février"));
    // Not translated: the English text rather than nothing.
    EXPECT_EQ(LoadResString(IDS_ONLY_IN_ENGLISH), QStringLiteral("Only in English"));
    // The optional returned by LoadResMenu is a temporary that lives until the end of this
    // statement, so reading through it is valid here, but a reference kept for later would dangle.
    EXPECT_EQ(LoadResMenu(IDR_TRAY)->items[0].children[3].text, QStringLiteral("&Quitter\tAlt+F4"));
    // The French module carries the English bitmaps it does not replace.
    EXPECT_TRUE(CurrentResources()->HasBitmap(IDB_HELP));

    UseEnglishResources();
    EXPECT_FALSE(FrenchResourcesInForce());
    EXPECT_EQ(LoadResString(IDS_JANUARY), QStringLiteral("January"));
    EXPECT_EQ(LoadResMenu(IDR_TRAY)->items[0].children[3].text, QStringLiteral("E&xit\tAlt+F4"));

    // Switching again works: the file was unregistered and registers anew.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(SAMPLE_FRENCH_RCC), &error)) << error.toStdString();
    EXPECT_EQ(LoadResString(IDS_JANUARY), QStringLiteral("Janvier"));
}

TEST_F(ResourcesTest, MissingOrBadFrenchFileKeepsTheModuleInForce)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.rcc"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a resource file");
    // Closing writes the buffered bytes to disk; without it the loader could find an empty file
    // instead of one with wrong content.
    file.close();
    // Three ways to fail: no file at all, a file with the wrong content, and a directory in place
    // of a file.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.rcc")), bad, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        // Declared inside the loop so that a message left by one path cannot satisfy the check for
        // the next.
        QString error;
        EXPECT_FALSE(LoadFrenchResources(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(FrenchResourcesInForce());
        EXPECT_EQ(LoadResString(IDS_JANUARY), QStringLiteral("January"));
    }
}

TEST(ResourcesInit, UnknownProgramFails)
{
    QString error;
    EXPECT_FALSE(InitResources(QStringLiteral("NoSuchProgram"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A malformed source text and the part of the error message that must say where parsing stopped.
struct BadText
{
    const char* text;
    const char* where;
};

constexpr BadText kBadTexts[] = {
    {"STRINGTABLE {\n 1 \"a\"\n", "end of file"},
    {"STRINGTABLE {\n one \"a\"\n}\n", "line 2"},
    {"STRINGTABLE {\n 1 \"open\n}\n", "line 2"},
    {"MENU 1 {\n ITEM x \"a\"\n}\n", "line 2"},
    {"MENU 1 {\n ITEM 5 \"a\" BOLD\n}\n", "line 2"},
    {"DIALOG 1 0 0 10 {\n}\n", "line 1"},
    {"DIALOG 1 0 0 10 10 {\n BUTTONISH 5 \"\" 0 0 1 1\n}\n", "line 2"},
    {"DIALOG 1 0 0 10 10 {\n EDIT 5 \"\" 0 0 1\n}\n", "line 2"},
    {"ICONS 3\n", "line 1"},
    {"STRINGTABLE {\n 1IDS=5 \"a\"\n}\n", "line 2"},
    {"MENU 1 {\n ITEM ID_OPEN= \"a\"\n}\n", "line 2"},
    {"DIALOG IDD-X=1 0 0 10 10 {\n}\n", "line 1"},
    {"DIALOG 1 0 0 10 10 {\n EDIT IDC_A=x \"\" 0 0 1 1\n}\n", "line 2"},
};

TEST(ResourceText, MalformedSourceNamesTheLine)
{
    for (const BadText& bad : kBadTexts) {
        SCOPED_TRACE(bad.text);
        ResourceModule module;
        QString error;
        EXPECT_FALSE(module.ParseText(QString::fromUtf8(bad.text), QStringLiteral("x.rc"), &error));
        // Looks for the place only, so the rest of the message can be reworded freely.
        EXPECT_TRUE(error.contains(QLatin1String(bad.where))) << error.toStdString();
    }
}

// Where a resource defines an id it may be written NAME=number (the build
// makes the names into the program's id header): the module reads the number,
// as if it were written alone.
TEST(ResourceText, NamedIdReadsAsItsNumber)
{
    // ID_OPEN is written 0x20 in the string table and 32 in the menu; 2 * 16 = 32, so both must
    // read as the same id.
    const QString named = QStringLiteral("STRINGTABLE {\n IDS_A=5 \"a\"\n ID_OPEN=0x20 \"b\"\n}\n"
                                         "MENU IDR_M=7 {\n POPUP \"p\" {\n  ITEM ID_OPEN=32 \"o\"\n }\n}\n"
                                         "DIALOG IDD_D=9 0 0 10 10 {\n EDIT IDC_E=2033 \"\" 1 2 3 4\n"
                                         " CUSTOM IDC_C=2070 \"\" 1 2 3 4\n CUSTOM Box IDC_B=2071 \"\" 1 2 3 4\n}\n");
    const QString bare = QStringLiteral("STRINGTABLE {\n 5 \"a\"\n 32 \"b\"\n}\n"
                                        "MENU 7 {\n POPUP \"p\" {\n  ITEM 32 \"o\"\n }\n}\n"
                                        "DIALOG 9 0 0 10 10 {\n EDIT 2033 \"\" 1 2 3 4\n"
                                        " CUSTOM 2070 \"\" 1 2 3 4\n CUSTOM Box 2071 \"\" 1 2 3 4\n}\n");
    ResourceModule fromNames;
    ResourceModule fromNumbers;
    QString error;
    ASSERT_TRUE(fromNames.ParseText(named, QStringLiteral("x.rc"), &error)) << error.toStdString();
    ASSERT_TRUE(fromNumbers.ParseText(bare, QStringLiteral("x.rc"), &error)) << error.toStdString();
    // The list holds pointers so that the loop reads the two parsed modules themselves and not
    // copies.
    for (ResourceModule* module : {&fromNames, &fromNumbers}) {
        EXPECT_EQ(module->String(5), QStringLiteral("a"));
        EXPECT_EQ(module->String(32), QStringLiteral("b"));
        ASSERT_TRUE(module->Menu(7));
        EXPECT_EQ(module->Menu(7)->items.first().children.first().id, 32);
        ASSERT_TRUE(module->Dialog(9));
        const QList<ResDialogControl>& controls = module->Dialog(9)->controls;
        ASSERT_EQ(controls.size(), 3);
        EXPECT_EQ(controls[0].id, 2033);
        EXPECT_EQ(controls[1].id, 2070);
        // Without a class name the keyword itself becomes kindName. IDC_C=2070 must therefore be
        // recognised as an id, while Box in the next control, which has no "=", is a class.
        EXPECT_EQ(controls[1].kindName, QStringLiteral("CUSTOM"));
        EXPECT_EQ(controls[2].id, 2071);
        EXPECT_EQ(controls[2].kindName, QStringLiteral("Box"));
    }
}

} // namespace

namespace {

// Parsing a second text into the same module adds to it. For an id in both, the later text wins
// and the clash is also recorded; id 6 is in one file only and is not listed.
TEST(ResourceText, SameIdInTwoFilesIsReported)
{
    ResourceModule module;
    QString error;
    ASSERT_TRUE(
        module.ParseText(QStringLiteral("STRINGTABLE {\n 5 \"a\"\n}\n"), QStringLiteral("/x/frame.rc"), &error));
    ASSERT_TRUE(module.ParseText(QStringLiteral("STRINGTABLE {\n 5 \"b\"\n 6 \"c\"\n}\n"),
                                 QStringLiteral("/x/pages.rc"), &error));
    EXPECT_EQ(module.String(5), QStringLiteral("b"));
    // The files are named without their directory, in the order they were parsed.
    EXPECT_EQ(module.Duplicates(), QStringList{QStringLiteral("string 5 in frame.rc and pages.rc")});
    // The class library's texts may be replaced by a program.
    ResourceModule program;
    // The clash on id 5 is the same as above; the first file's name is what marks its texts as
    // replaceable, so nothing is recorded.
    ASSERT_TRUE(program.ParseText(QStringLiteral("STRINGTABLE {\n 5 \"a\"\n}\n"),
                                  QStringLiteral("/x/00-common-classlib.rc"), &error));
    ASSERT_TRUE(
        program.ParseText(QStringLiteral("STRINGTABLE {\n 5 \"b\"\n}\n"), QStringLiteral("/x/frame.rc"), &error));
    EXPECT_TRUE(program.Duplicates().isEmpty());
}

} // namespace
