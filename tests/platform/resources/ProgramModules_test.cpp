// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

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
    const auto english = EnglishResources();
    const auto current = CurrentResources();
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
    UseEnglishResources();
}

struct NamedString
{
    int id;
    const char* english;
    const char* french;
};

constexpr NamedString kCalendarNames[] = {
    {5014, "January", "Janvier"},
    {5012, "December", "Décembre"},
    {5025, "Sun", "Dim"},
    {5024, "Sat", "Sam"},
    {kStrParseIntRange, "Please enter an integer between %1 and %2.",
     "Veuillez entrer un nombre entier compris entre %1 et %2."},
};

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
