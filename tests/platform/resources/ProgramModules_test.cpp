// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include "OrvelaResourceIds.h"
#include "platform/resources/Resources.h"

namespace {

// Every program module parses in both languages, and the French one gives a
// text for every English string (nothing falls back silently).
TEST(ProgramModules, MainProgramModulesParseAndMatch)
{
    QString error;
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela"), &error)) << error.toStdString();
    const QString french = QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc");
    ASSERT_TRUE(LoadFrenchResources(french, &error)) << error.toStdString();
    // The French load has just put that module in force, so CurrentResources gives French here
    // while EnglishResources still gives the English one it is compared with.
    const auto english = EnglishResources();
    const auto current = CurrentResources();
    // Two pieces of the program giving one id two meanings is a mistake.
    EXPECT_EQ(english->Duplicates(), QStringList());
    EXPECT_EQ(current->Duplicates(), QStringList());
    // LoadResString could not show a gap, since it gives the English text for an untranslated id.
    // The comparison runs from English to French, so an id found just in French goes unreported.
    for (int id : english->StringIds()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(current->HasString(id));
    }
    for (int id : english->MenuIds()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(current->Menu(id));
    }
    for (int id : english->DialogIds()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(current->Dialog(id));
    }
    // The module in force outlives the test, so later tests in the same process would otherwise
    // start in French.
    UseEnglishResources();
}

// One string id with its expected text in both languages, read as UTF-8 so that the accent in
// "Décembre" compares correctly.
struct NamedString
{
    int id;
    const char* english;
    const char* french;
};

constexpr NamedString kCalendarNames[] = {
    {IDS_JANUARY, "January", "Janvier"},
    {IDS_DECEMBER, "December", "Décembre"},
    {IDS_SUNDAY, "Sun", "Dim"},
    {IDS_SATURDAY, "Sat", "Sam"},
    {IDS_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.",
     "Veuillez entrer un nombre entier compris entre %1 et %2."},
};

// Reads the same ids before and after the switch, which shows that LoadResString looks in the
// module in force at each call. The %1 and %2 of the range message are compared as they stand,
// because nothing fills them in.
TEST(ProgramModules, CalendarNamesFollowTheLanguage)
{
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    for (const NamedString& s : kCalendarNames) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(LoadResString(s.id), QString::fromUtf8(s.english));
    }
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    for (const NamedString& s : kCalendarNames) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(LoadResString(s.id), QString::fromUtf8(s.french));
    }
    UseEnglishResources();
}

} // namespace

namespace {

// The image buttons' bitmaps are 16 x 16 on magenta; the window icons are 32 x 32.
TEST(ProgramModules, MainProgramImages)
{
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    for (int id : {IDB_ADD, IDB_ADD_SCREENSAVERS, IDB_ADD_EFFECTS, IDB_ADD_IMAGES, IDB_BACKUP, IDB_CANCEL, IDB_DELETE,
                   IDB_HELP, IDB_THEME_LISTS, IDB_DOWN, IDB_UP, IDB_NEXT_WALLPAPER, IDB_OK, IDB_OPEN_FOLDER, IDB_RENAME,
                   IDB_CALENDAR, IDB_INFORMATION, IDB_LAYOUT, IDB_SCHEDULE}) {
        SCOPED_TRACE(id);
        const QImage image = LoadResBitmap(id);
        // Ends the test on a wrong size: a null image is 0 x 0 and has no pixel at (0, 0) to read.
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255));
    }
    // Twice as wide as the button bitmaps, so it cannot go through the loop above.
    EXPECT_EQ(LoadResBitmap(IDB_FOLDER_AND_PICTURE).size(), QSize(32, 16));
    for (int id : {IDI_ORVELA, IDI_SCREENSAVERS, IDI_IMAGES, IDI_BACKUP, IDI_SETTINGS, IDI_THEME_LISTS, IDI_CALENDAR,
                   IDI_INFORMATION, IDI_LAYOUT, IDI_SCHEDULE}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoadResIcon(id).size(), QSize(32, 32));
    }
}

} // namespace
