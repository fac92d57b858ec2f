// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "tests/mock/FakeClock.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TimeZoneGuard.h"

namespace {

// Registry paths are spelled out here and read through the raw store, so a setting that moves to
// another key fails a test even if its getter and setter still agree with each other.
const QString kWallpapersKey = QStringLiteral("Software\\Kestrune\\Orvela\\Wallpapers");
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// Central European time with its summer time, written out so that no time
// zone database is needed.
constexpr const char* kTestZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Turns a wall-clock time into seconds since 1970 through mktime, which uses the time zone in
// force at the call. Call it only once SetUp has put kTestZone in place; a value computed earlier,
// such as a namespace-scope constant, would follow the machine's own zone.
qint64 LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so July 2015 becomes 115 and 6.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    // -1 lets mktime decide from the zone's rules whether summer time applies. With 0, 12:30 in
    // July would be taken as standard time and come out an hour late.
    fields.tm_isdst = -1;
    return static_cast<qint64>(std::mktime(&fields));
}

// Gives each test a fixed zone and a clock set to noon on 15 June 2020, and puts the previous ones
// back afterwards. Tests write raw values through the store and read them with the getters, or the
// other way round, so both the stored form and its meaning are pinned.
class EngineSettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The zone has to come first, because LocalTime on the next line already depends on it.
        m_zone.emplace(kTestZone);
        m_clock->Set(LocalTime(2020, 6, 15, 12, 0));
        // The clock is shared by the whole process. The one it replaces is kept so that TearDown
        // can reinstall it for later tests.
        m_previousClock = SetCurrentClock(m_clock);
    }

    void TearDown() override
    {
        SetCurrentClock(m_previousClock);
        m_zone.reset();
    }

    RegistryStore user{RegistryHive::CurrentUser};
    TestEnv env;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();

  private:
    std::shared_ptr<IClock> m_previousClock;
    // Optional, so that the zone is switched in SetUp and given back in TearDown instead of
    // following the fixture's construction and destruction.
    std::optional<TimeZoneGuard> m_zone;
};

// Nothing is stored before these reads, so every result has to come from a default.
TEST_F(EngineSettingsTest, FreshUserReadsEveryDefault)
{
    EXPECT_EQ(GetLanguage(), "english");
    EXPECT_EQ(GetActiveWallpaperThemeList(), "Orvela");
    EXPECT_EQ(GetActiveScreensaverThemeList(), "Orvela");
    EXPECT_EQ(GetLastAddImagesFolder(), "");
    EXPECT_EQ(GetInfoText(), "$FILENAME_NOEXTENSION");
    EXPECT_EQ(GetInfoFontName(), "Arial");
    EXPECT_EQ(GetInfoTextAlign(), InfoTextAlignCenter);
    EXPECT_EQ(GetWallpaperUpdateStyle(), WallpaperUpdateStyleCycle);
    EXPECT_EQ(GetWallpaperMultiScreenLayout(), WallpaperLayoutExtend);
    EXPECT_EQ(GetWallpaperPosition(), WallpaperPositionStretchSmart);
    EXPECT_EQ(GetWallpaperEmptySpaceFill(), WallpaperFillGlobalTint);
    EXPECT_EQ(GetWallpaperSchedule(), 1);
    EXPECT_EQ(GetUpdateSecondInterval(), 60);
    EXPECT_EQ(GetNewWallpapersDailyCheckTime(), 360);
    EXPECT_EQ(GetBackupTargetFolderLastPath(), env.Home() + "/Desktop");
    EXPECT_EQ(GetDownloadServer(), "download.kestrune.example");
    EXPECT_EQ(GetWebServer(), "www.kestrune.example");

    // The literal check below also proves that the test zone is in force: midnight in UTC would be
    // 978307200, and one hour east of it is 978303600.
    const qint64 firstOf2001 = LocalTime(2001, 1, 1, 0, 0);
    EXPECT_EQ(firstOf2001, 978303600); // 2000-12-31 23:00 UTC
    // A stamp that was never stored reads as the start of 2001. This differs from a stored but
    // unusable stamp, which reads as the current time.
    EXPECT_EQ(GetWallpaperLastUpdateTime(), firstOf2001);
    EXPECT_EQ(GetNewWallpapersLastCheckTime(), firstOf2001);
    EXPECT_EQ(GetLastNewVersionCheckTime(), firstOf2001);

    struct IntDefault
    {
        const IntSetting& setting;
        int value;
    };
    // Some of these settings were already read through their own getters above, for example
    // Schedule as 1 and DailyCheckTime as 360. Both ways of reading must give the same default.
    const IntDefault ints[] = {
        {Setting::Wallpapers::Schedule, 1},
        {Setting::Wallpapers::UpdateSecondInterval, 60},
        {Setting::Wallpapers::UpdateEveryDayAt, 360},
        {Setting::Wallpapers::WallpaperBackgroundCustomColor, 0},
        {Setting::Wallpapers::CalendarShow, 0},
        {Setting::Wallpapers::CalendarSize, 75},
        {Setting::Wallpapers::CalendarPosX, 75},
        {Setting::Wallpapers::CalendarPosY, 75},
        {Setting::Wallpapers::InfoShow, 0},
        {Setting::Wallpapers::InfoFontSize, 100},
        {Setting::Wallpapers::InfoMonitor, 0},
        {Setting::Wallpapers::InfoBarShow, 1},
        {Setting::Wallpapers::InfoBarOpacity, 25},
        {Setting::Wallpapers::InfoBarColor, 0},
        {Setting::Wallpapers::InfoPosY, 10},
        {Setting::Wallpapers::DoNotUpdateWallpaperScreensaverRunning, 1},
        {Setting::Wallpapers::UpdateResolutionChanged, 1},
        {Setting::NewWallpapersDialog::CheckForNewWallpapers, 1},
        {Setting::NewWallpapersDialog::DailyCheckTime, 360},
        {Setting::NewWallpapersDialog::LatestWallpaperID, 0},
        {Setting::Settings::StartAtWindowsLogOn, 1},
        {Setting::Settings::NewVersionsCheckAuto, 1},
        {Setting::Settings::NewVersionsCheckXDays, 15},
    };
    for (const IntDefault& expected : ints) {
        // All rows share one check, so the entry name is what tells a failing row from the others.
        SCOPED_TRACE(expected.setting.entry);
        EXPECT_EQ(GetProfileInt(expected.setting), expected.value);
    }
    // Reading never writes: the user's hive is still not there.
    EXPECT_FALSE(QFile::exists(env.UserHive()));
}

// Each step crosses the two interfaces: written by a profile function and read raw, or written raw
// and read by a profile function. A round trip through the profile functions alone would not
// notice a wrong key or type.
TEST_F(EngineSettingsTest, ProfileFunctionsUseTheSectionsOfTheSettingsKey)
{
    EXPECT_TRUE(WriteProfileInt(Setting::Wallpapers::CalendarSize, 40));
    EXPECT_EQ(user.ReadDword(kWallpapersKey, "CalendarSize"), 40u);
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::CalendarSize), 40);

    // A registry DWORD is unsigned, so -1 has to survive the trip there and back. The default
    // passed to the read is 0, so falling back to it cannot pass for success.
    EXPECT_TRUE(WriteProfileInt("Wallpapers", "InfoBarColor", -1));
    EXPECT_EQ(GetProfileInt("Wallpapers", "InfoBarColor", 0), -1);

    // The empty section is the root of the key, where the language lives.
    EXPECT_TRUE(WriteProfileString("", "Language", "french"));
    EXPECT_EQ(user.ReadString("Software\\Kestrune\\Orvela", "Language"), QString("french"));

    // A value of the other type reads as the default.
    user.WriteString(kWallpapersKey, "InfoPosY", "50");
    // The text "50" is not converted to a number: the result is the default 10, not 50.
    EXPECT_EQ(GetProfileInt(Setting::Wallpapers::InfoPosY), 10);
    user.WriteDword(kWallpapersKey, "InfoFontName", 7);
    EXPECT_EQ(GetInfoFontName(), "Arial");

    SetDownloadServer("dl.example.org");
    SetWebServer("web.example.org");
    EXPECT_EQ(GetDownloadServer(), "dl.example.org");
    EXPECT_EQ(GetWebServer(), "web.example.org");
}

// A stored word counts only when it matches exactly. Another case, a trailing blank, a part of a
// word or an empty text gives the setting's default.
TEST_F(EngineSettingsTest, StoredWordsCompareWithCase)
{
    struct Case
    {
        const char* value;
        const char* word;
        // A plain function pointer returning int lets one table serve getters of different
        // settings; the expected constants are compared as ints.
        int (*getter)();
        int expected;
    };
    // Rows run in order over the same stored values. "center" follows "Center", so its getter has
    // to move from Center back to StretchSmart, and a stale read would fail.
    const Case cases[] = {
        {"WallpaperPosition", "Center", GetWallpaperPosition, WallpaperPositionCenter},
        {"WallpaperPosition", "center", GetWallpaperPosition, WallpaperPositionStretchSmart},
        {"WallpaperPosition", "TileFlip", GetWallpaperPosition, WallpaperPositionTileFlip},
        {"WallpaperPosition", "StretchFillScreen", GetWallpaperPosition, WallpaperPositionStretchFillScreen},
        {"WallpaperPosition", "", GetWallpaperPosition, WallpaperPositionStretchSmart},
        {"WallpaperUpdateStyle", "Collage", GetWallpaperUpdateStyle, WallpaperUpdateStyleCollage},
        {"WallpaperUpdateStyle", "COLLAGE", GetWallpaperUpdateStyle, WallpaperUpdateStyleCycle},
        {"WallpaperMultiScreenLayout", "Mirror", GetWallpaperMultiScreenLayout, WallpaperLayoutMirror},
        {"WallpaperMultiScreenLayout", "Mirror ", GetWallpaperMultiScreenLayout, WallpaperLayoutExtend},
        {"WallpaperEmptySpaceFill", "RandomColor", GetWallpaperEmptySpaceFill, WallpaperFillRandomColor},
        {"WallpaperEmptySpaceFill", "TileIdentical", GetWallpaperEmptySpaceFill, WallpaperFillTileIdentical},
        {"WallpaperEmptySpaceFill", "Tint", GetWallpaperEmptySpaceFill, WallpaperFillGlobalTint},
        {"InfoTextAlign", "Left", GetInfoTextAlign, InfoTextAlignLeft},
        {"InfoTextAlign", "Right", GetInfoTextAlign, InfoTextAlignRight},
        {"InfoTextAlign", "left", GetInfoTextAlign, InfoTextAlignCenter},
        {"InfoTextAlign", "", GetInfoTextAlign, InfoTextAlignCenter},
        {"InfoTextAlign", "Centre", GetInfoTextAlign, InfoTextAlignCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " = \"" + c.word + "\"");
        // Stops the test on a failed write, because the getter would otherwise be judged against
        // the word left by an earlier row.
        ASSERT_TRUE(user.WriteString(kWallpapersKey, c.value, c.word));
        EXPECT_EQ(c.getter(), c.expected);
    }
}

// The numbers are written as literals, not constants, so this table also pins which number belongs
// to which word. An unknown number must overwrite the stored word with the default: after 2 has
// stored "Collage", 7 has to store "Cycle" and not leave the value alone.
TEST_F(EngineSettingsTest, SettersWriteTheWordOrTheDefaultWord)
{
    struct Case
    {
        void (*setter)(int);
        int number;
        const char* value;
        const char* word;
    };
    const Case cases[] = {
        {SetWallpaperUpdateStyle, 2, "WallpaperUpdateStyle", "Collage"},
        {SetWallpaperUpdateStyle, 7, "WallpaperUpdateStyle", "Cycle"},
        {SetWallpaperUpdateStyle, 0, "WallpaperUpdateStyle", "Cycle"},
        {SetWallpaperMultiScreenLayout, 2, "WallpaperMultiScreenLayout", "Mirror"},
        {SetWallpaperMultiScreenLayout, -1, "WallpaperMultiScreenLayout", "Extend"},
        {SetWallpaperPosition, 3, "WallpaperPosition", "TileIdentical"},
        {SetWallpaperPosition, 5, "WallpaperPosition", "Center"},
        {SetWallpaperPosition, 6, "WallpaperPosition", "StretchSmart"},
        {SetWallpaperEmptySpaceFill, 2, "WallpaperEmptySpaceFill", "CustomColor"},
        {SetWallpaperEmptySpaceFill, 5, "WallpaperEmptySpaceFill", "TileFlip"},
        {SetWallpaperEmptySpaceFill, 9, "WallpaperEmptySpaceFill", "GlobalTint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " <- " + std::to_string(c.number));
        c.setter(c.number);
        // Read raw, since a getter would hide a wrong word by turning it into the default.
        EXPECT_EQ(user.ReadString(kWallpapersKey, c.value), QString(c.word));
    }

    // Every known number comes back as itself.
    for (int position = 1; position <= 5; ++position) {
        // If two positions shared a word, one of them would come back as the other. This covers
        // the numbers that the table above leaves out.
        SetWallpaperPosition(position);
        EXPECT_EQ(GetWallpaperPosition(), position);
    }
    for (int fill = 1; fill <= 5; ++fill) {
        SetWallpaperEmptySpaceFill(fill);
        EXPECT_EQ(GetWallpaperEmptySpaceFill(), fill);
    }
}

// A stamp is year, month, day, hour and minute in twelve characters of local time, and anything
// after the twelfth is ignored. A stamp that is too short, has a field out of range or lies in the
// future reads as the current time.
TEST_F(EngineSettingsTest, TimeStampsReadAsTheRulesSay)
{
    struct Case
    {
        const char* stored;
        qint64 expected; // -1: now
    };
    // The day's range is checked without regard to the month: 31 February 2015 is accepted and,
    // with 28 days in that month, becomes 3 March. In "20150101123x" the minute field is "3x",
    // which gives 12:03, while the same text without the x is one character short and is refused.
    const Case cases[] = {
        {"201501011230", LocalTime(2015, 1, 1, 12, 30)},
        {"201501011230abc", LocalTime(2015, 1, 1, 12, 30)},
        {"201507011230", LocalTime(2015, 7, 1, 12, 30)}, // summer time
        {"201502311200", LocalTime(2015, 3, 3, 12, 0)},  // the day rolls over
        {"20150101123x", LocalTime(2015, 1, 1, 12, 3)},  // a field ends at its first non-digit
        {"201513011200", -1},                            // month 13
        {"201500011200", -1},
        {"201501001200", -1},
        {"201501322400", -1},
        {"201501012400", -1},
        {"201501011260", -1},
        {"189912312359", -1},
        {"209912312359", -1}, // the future
        {"2015010112", -1},   // 10 digits
        {"20150101123", -1},  // 11 digits
        {"", -1},
        {"abcdefghijkl", -1},
        {"2015-1-11230", -1}, // a sign inside a field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(user.WriteString(kWallpapersKey, "WallpaperLastUpdateTime", c.stored));
        // Now() is asked once by the getter and once here, so the comparison needs a clock that
        // stands still between the two calls.
        EXPECT_EQ(GetWallpaperLastUpdateTime(), c.expected == -1 ? m_clock->Now() : c.expected);
    }
}

// Each setter is checked in its raw form, because the stamps live in different sections of the
// settings key.
TEST_F(EngineSettingsTest, TimeStampsAreWrittenAsTwelveDigitsOfLocalTime)
{
    // The extra 59 seconds are cut off, not rounded up: 12:30:59 is stored as 1230.
    SetWallpaperLastUpdateTime(LocalTime(2015, 1, 1, 12, 30) + 59);
    EXPECT_EQ(user.ReadString(kWallpapersKey, "WallpaperLastUpdateTime"), QString("201501011230"));

    // Month, day, hour and minute are all single digits here, so each must be padded with a zero
    // to keep the twelve-digit layout. The date also falls in summer time.
    SetNewWallpapersLastCheckTime(LocalTime(2019, 7, 4, 9, 5));
    EXPECT_EQ(user.ReadString("Software\\Kestrune\\Orvela\\NewWallpapersDialog", "LastCheckTime"),
              QString("201907040905"));
    EXPECT_EQ(GetNewWallpapersLastCheckTime(), LocalTime(2019, 7, 4, 9, 5));

    SetLastNewVersionCheckTime(LocalTime(2020, 2, 29, 23, 59));
    EXPECT_EQ(user.ReadString("Software\\Kestrune\\Orvela\\VersionUpdates", "LastNewVersionCheckTime"),
              QString("202002292359"));
    // The date lies before the fixture's clock, so it is not a future stamp and can be read back
    // unchanged.
    EXPECT_EQ(GetLastNewVersionCheckTime(), LocalTime(2020, 2, 29, 23, 59));

    // 2000-12-31 23:00 UTC is midnight of the new year in this zone.
    EXPECT_EQ(FormatTimeStamp(978303600), "200101010000");
}

TEST_F(EngineSettingsTest, LanguageIsReadInLowerCase)
{
    EXPECT_EQ(GetLanguage(), "english");
    struct Case
    {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {{"French", "french"}, {"FRENCH", "french"}, {"english", "english"}, {"", "english"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteProfileString(Setting::Language, c.stored);
        EXPECT_EQ(GetLanguage(), c.expected);
    }
    // A value of 256 characters is too long for the registry reader.
    WriteProfileString(Setting::Language, QString(256, u'x'));
    // The long value is treated as if there were none: the result is the default, not the text cut
    // to a shorter length.
    EXPECT_EQ(GetLanguage(), "english");
}

// Nothing on this system stores ScreenSaveActive before the user switches
// the screensaver here: until then the session's screensaver answers, with
// or without other desktop values stored beside it (a new user's menus must
// not flip after the first wallpaper change).
TEST_F(EngineSettingsTest, ScreenSaveActiveFollowsTheSessionUntilStored)
{
    auto control = std::make_shared<FakeScreensaverControl>();
    // The fixture does not restore this control, so the last line of the test has to. Keep the
    // checks in between as EXPECT: a failing ASSERT would return early and leave the fake
    // installed for later tests.
    const auto previous = SetCurrentScreensaverControl(control);
    struct Case
    {
        const char* name;
        std::optional<int> serverTimeout; // none: no display
        bool expected;
    };
    // The session counts as having its screensaver on unless it reports a timeout of 0; with no
    // display to ask, the answer is also on.
    const Case cases[] = {
        {"no display", std::nullopt, true},
        {"session blanks after 600 s", 600, true},
        {"session's saver switched off", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->SetServerTimeoutSeconds(c.serverTimeout);
        // Removes the ScreenSaveActive value that the previous case stored last. With it in place
        // the session would not be consulted.
        user.DeleteKey(kDesktopKey);
        EXPECT_EQ(IsScreenSaveActive(), c.expected) << "no key at all";
        // Creates the key with an unrelated value, which must not be mistaken for a stored choice.
        user.WriteString(kDesktopKey, "Wallpaper", "");
        EXPECT_EQ(IsScreenSaveActive(), c.expected) << "key without the value";
        // A stored value decides whatever the session does.
        const std::pair<const char*, bool> stored[] = {{"1", true}, {"0", false}, {"", false}, {"1 ", false}};
        // Only the exact text "1" means on. An empty text is still a stored value: with a session
        // timeout of 600 it gives off, where a missing value would give on.
        for (const auto& [text, expected] : stored) {
            SCOPED_TRACE(text);
            user.WriteString(kDesktopKey, "ScreenSaveActive", text);
            EXPECT_EQ(IsScreenSaveActive(), expected);
        }
    }
    SetCurrentScreensaverControl(previous);
}

// Follows one stored path through its life: absent, own, foreign, deleted, refused and cleared.
// The files are really created, because the setter stores only paths that exist and the getter
// checks again on reading.
TEST_F(EngineSettingsTest, SystemScreensaverPathAndMode)
{
    EXPECT_EQ(GetSystemScreensaverPath(), "");
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOther);

    const QString own = env.WriteFile("windows/Orvela.scr", "#!/bin/sh\n");
    const QString other = env.WriteFile("system/Bubbles.scr", "#!/bin/sh\n");

    SetSystemScreensaverPath(own);
    EXPECT_EQ(user.ReadString(kDesktopKey, "SCRNSAVE.EXE"), own);
    EXPECT_EQ(GetSystemScreensaverPath(), own);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);

    // The program's own screensaver named in another case is still ours.
    const QString ownUpper = env.WriteFile("windows/ORVELA.SCR", "#!/bin/sh\n");
    // Written raw, past the setter. On a file system that tells case apart this is a different
    // file from the one above, so it can only be recognised by comparing paths without regard to
    // case.
    user.WriteString(kDesktopKey, "SCRNSAVE.EXE", ownUpper);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);

    SetSystemScreensaverPath(other);
    EXPECT_EQ(GetSystemScreensaverPath(), other);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOther);

    // A deleted screensaver reads as none.
    ASSERT_TRUE(QFile::remove(other));
    // The registry still holds the path; only the file is gone, so the check for existence happens
    // at reading time.
    EXPECT_EQ(GetSystemScreensaverPath(), "");
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOther);

    // Only an existing file is written; anything else writes an empty text.
    SetSystemScreensaverPath(env.Root() + "/missing.scr");
    // The other screensaver's path was stored until now, so the empty text shows that a refused
    // path overwrites the old value instead of leaving it.
    EXPECT_EQ(user.ReadString(kDesktopKey, "SCRNSAVE.EXE"), QString(""));
    // Puts a real path back first, so that the empty text read afterwards must come from the
    // second call.
    SetSystemScreensaverPath(own);
    SetSystemScreensaverPath("");
    EXPECT_EQ(user.ReadString(kDesktopKey, "SCRNSAVE.EXE"), QString(""));

    // Without a Windows folder nothing is our own screensaver.
    user.WriteString(kDesktopKey, "SCRNSAVE.EXE", own);
    env.Set("ORVELA_WINDOWS_DIR", "");
    env.Set("ORVELA_MACHINE_HIVE", env.Root() + "/no-such.reg");
    // The stored file still exists, so the answer comes from the missing Windows folder and not
    // from a missing screensaver.
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOther);
}

// The installation's own screensaver is one file, whatever name reaches it:
// the Windows folder's Orvela.scr is a link to the installation folder's.
TEST_F(EngineSettingsTest, TheOwnScreensaverIsRecognisedByTheFileItself)
{
    const QString install = env.Root() + "/opt/Orvela";
    const QString program = env.WriteFile("opt/Orvela/Orvela.scr", "#!/bin/sh\n");
    env.WriteFile("opt/Orvela/Orvela", "#!/bin/sh\n");
    QFile::setPermissions(install + "/Orvela", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A stored value decides without asking the session, which matters here because this test
    // installs no fake screensaver control.
    ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
    // The installation folder is recorded in the machine hive, which the fixture's own store does
    // not cover, hence the separate store.
    RegistryStore(RegistryHive::LocalMachine).WriteString("Software\\Kestrune\\Orvela", "InstallDir", install);
    const QString inWindows = env.WindowsDir() + "/Orvela.scr";
    ASSERT_TRUE(QFile::link(program, inWindows));
    const QString otherLink = env.Root() + "/links/saver.scr";
    // Creating a link does not create its folder, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(env.Root() + "/links"));
    ASSERT_TRUE(QFile::link(program, otherLink));
    // Same name and same content as the real file, so neither of the two can be what makes a
    // screensaver count as the program's own.
    const QString copy = env.WriteFile("copies/Orvela.scr", "#!/bin/sh\n");
    const QString foreign = env.WriteFile("system/Foreign.scr", "#!/bin/sh\n");

    // Nothing there yet: the page's choice is the Windows folder's file.
    EXPECT_EQ(GetOwnScreensaverPath(), inWindows);
    struct Case
    {
        QString stored;
        int mode;
    };
    const Case cases[] = {
        {inWindows, ScreensaverModeOwn}, // chosen on the page or in the wizard
        {program, ScreensaverModeOwn},   // stored by "Orvela.scr /install"
        {otherLink, ScreensaverModeOwn}, // any other link to it
        {copy, ScreensaverModeOther},    // a copy is another program
        {foreign, ScreensaverModeOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        SetSystemScreensaverPath(c.stored);
        // The path comes back as it was stored; a link is not replaced by its target, even though
        // the mode is judged by the file behind it.
        EXPECT_EQ(GetSystemScreensaverPath(), c.stored);
        EXPECT_EQ(GetScreensaverMode(), c.mode);
    }

    // Without the link in the Windows folder the page stores the
    // installation's own file, which still counts as ours.
    ASSERT_TRUE(QFile::remove(inWindows));
    EXPECT_EQ(GetOwnScreensaverPath(), program);
    SetSystemScreensaverPath(GetOwnScreensaverPath());
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOwn);
}

// Case, a final dot, a port and leading labels make no difference to the answer, and a blank name
// counts as a placeholder too. What decides is the ending: "updates.invalid" is one, but
// "example.com" is an ordinary name here, as are numeric addresses with a port.
TEST_F(EngineSettingsTest, PlaceholderServersAreTheReservedNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"download.kestrune.example", true},
        {"www.kestrune.example", true},
        {"DOWNLOAD.KESTRUNE.EXAMPLE.", true},
        {"dl.kestrune.example:8080", true},
        {"updates.invalid", true},
        {"", true},
        {"   ", true},
        {"download.kestrune.com", false},
        {"127.0.0.1:41234", false},
        {"example.com", false},
        {"[::1]:8080", false},
    };
    for (const auto& [host, placeholder] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(IsPlaceholderServer(QString::fromLatin1(host)), placeholder);
    }
}

// Leading blanks are skipped, one sign is accepted, and digits are read in base ten up to the
// first other character, so "0012" is 12 and "  7x" is 7. Text without a number gives 0, which a
// caller cannot tell from a real "0". Numbers beyond the range of int stop at its limits.
TEST_F(EngineSettingsTest, TextToIntFollowsTheCLibrary)
{
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign is applied.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {"  7x", 7},
        {"-3", -3},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"0012", 12},
        {"- 1", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToInt(QString::fromLatin1(text)), expected);
    }
}

} // namespace
