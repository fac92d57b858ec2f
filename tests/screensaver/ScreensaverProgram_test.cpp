// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The screensaver program's command line, input rules and texts.
#include <gtest/gtest.h>

#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "screensaver/OrvelaScreensaverApp.h"
#include "screensaver/ScreensaverCommandLine.h"
#include "screensaver/ScreensaverInput.h"
#include "screensaver/ScreensaverTexts.h"
#include "tests/support/TestEnv.h"

namespace {

// Runs the whole path from argument list to command and handle: the arguments become one text, the
// text is split into switch and argument, and each half is parsed. "/P:77" splits into "/p" and
// "77", which gives the preview command with handle 77.
TEST(ScreensaverCommandLine, SwitchesAndArgumentsAsWindowsHandsThemOver)
{
    const struct
    {
        // An empty list means configure, as when a user opens the program without a switch.
        QStringList argv; // after the program name
        // The whole switch text has to match, so "/s/p" and a bare "s" are unknown.
        ScreensaverCommand command;
        // Digits are read up to the first other character: "12abc" gives 12 and "x12" gives 0. A
        // number too large for 64 bits gives the largest value instead of wrapping round.
        quint64 handle;
    } cases[] = {
        {{"/s"}, ScreensaverCommandRun, 0},
        {{"/S"}, ScreensaverCommandRun, 0},
        {{"-s"}, ScreensaverCommandRun, 0},
        {{"/p", "1234"}, ScreensaverCommandPreview, 1234},
        {{"/P:77"}, ScreensaverCommandPreview, 77},
        {{"-p"}, ScreensaverCommandPreview, 0},
        {{"/c:1234"}, ScreensaverCommandConfigure, 1234},
        {{"/c", "1234"}, ScreensaverCommandConfigure, 1234},
        {{"-C"}, ScreensaverCommandConfigure, 0},
        {{}, ScreensaverCommandConfigure, 0},
        {{"/install"}, ScreensaverCommandInstall, 0},
        {{"-INSTALL"}, ScreensaverCommandInstall, 0},
        {{"/a"}, ScreensaverCommandChangePassword, 0},
        {{"-a", "99"}, ScreensaverCommandChangePassword, 99},
        {{"/x"}, ScreensaverCommandUnknown, 0},
        {{"/s/p"}, ScreensaverCommandUnknown, 0},
        {{"s"}, ScreensaverCommandUnknown, 0},
        {{"/c:x12"}, ScreensaverCommandConfigure, 0},
        {{"/p", "12abc"}, ScreensaverCommandPreview, 12},
        {{"/p", "99999999999999999999999"}, ScreensaverCommandPreview, ~quint64(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.join(' ').toStdString());
        const ScreensaverArguments arguments = SplitScreensaverArguments(ScreensaverCommandLineText(c.argv));
        EXPECT_EQ(ParseScreensaverCommand(arguments.switchText), c.command);
        EXPECT_EQ(ParseWindowHandle(arguments.argument), c.handle);
    }
}

TEST(ScreensaverCommandLine, TrimmedThenSplitAtTheFirstBlankElseTheFirstColon)
{
    // A blank wins over a colon even when the colon comes first: "/p:1 2" splits into "/p:1" and
    // "2". Only one blank is taken as the separator, so "  /C:  55 " is trimmed, then split into
    // "/c:" and " 55". The switch is put in lower case.
    const struct
    {
        const char* text;
        const char* switchText;
        const char* argument;
    } cases[] = {
        {"  /S  ", "/s", ""},
        {"/p:1 2", "/p:1", "2"},
        {"  /C:  55 ", "/c:", " 55"},
        {"/c:55", "/c", "55"},
        {"/P  77", "/p", " 77"},
        {"", "", ""},
        {"/install:now", "/install", "now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ScreensaverArguments a = SplitScreensaverArguments(c.text);
        EXPECT_EQ(a.switchText, QString(c.switchText));
        EXPECT_EQ(a.argument, QString(c.argument));
    }
    // The blank left over from a double space must not spoil the number, so "/P  77" still leads
    // to 77.
    EXPECT_EQ(ParseWindowHandle(" 77"), 77u);
}

TEST(ScreensaverInput, KeysAndButtonsEndAFullScreenScreensaverButNotAPreview)
{
    using K = ScreensaverInputKind;
    // Presses and characters close; the release of a key does not, otherwise letting go of the key
    // that started the screensaver could end it at once.
    const struct
    {
        K kind;
        bool closes;
    } cases[] = {
        {K::KeyDown, true},          {K::Char, true},        {K::DeadChar, true},       {K::SysKeyDown, true},
        {K::SysChar, true},          {K::SysDeadChar, true}, {K::LeftButtonDown, true}, {K::RightButtonDown, true},
        {K::MiddleButtonDown, true}, {K::KeyUp, false},      {K::Other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // A fresh state has seen no mouse movement, so keys and buttons must close without
        // depending on it.
        ScreensaverInputState full;
        EXPECT_EQ(DecideScreensaverInput(ScreensaverWindowFullScreen, full, c.kind) ==
                      ScreensaverInputVerdict::CloseScreensaver,
                  c.closes);
        ScreensaverInputState preview;
        // Tracking is armed on purpose, so that the preview passes input on because it is a
        // preview and not because tracking is off.
        preview.trackingArmed = true;
        EXPECT_EQ(DecideScreensaverInput(ScreensaverWindowPreview, preview, c.kind), ScreensaverInputVerdict::PassOn);
    }
}

TEST(ScreensaverInput, OnlyARealMouseMovementAfterTheFirstEndsIt)
{
    struct Move
    {
        QPoint to;
        bool closes;
    };
    // The distance is taken from the previous position, per axis, and 3 pixels are enough. After
    // (500, 500) the move to (502, 498) is 2 off and stays; (505, 498) is 3 further in x and
    // closes. Steps of 2 never close, however far they lead.
    const struct
    {
        const char* what;
        bool armed;
        QList<Move> moves;
    } cases[] = {
        {"not armed: never", false, {{{500, 500}, false}, {{900, 900}, false}}},
        {"the first move is only counted", true, {{{500, 500}, false}, {{502, 498}, false}, {{505, 498}, true}}},
        {"3 pixels in y", true, {{{10, 10}, false}, {{10, 13}, true}}},
        {"2 pixels each way stay", true, {{{10, 10}, false}, {{12, 12}, false}, {{10, 10}, false}, {{8, 8}, false}}},
        {"small steps add up to nothing", true, {{{0, 0}, false}, {{2, 0}, false}, {{4, 0}, false}, {{6, 0}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One state serves the moves of a case in turn, because each decision depends on the
        // position the call before it left behind.
        ScreensaverInputState state;
        // The first move goes far from this point and still must not close, so it is ignored for
        // being first and not for being short.
        state.current = state.previous = {100, 100};
        state.trackingArmed = c.armed;
        for (const Move& m : c.moves)
            EXPECT_EQ(DecideScreensaverInput(ScreensaverWindowFullScreen, state, ScreensaverInputKind::MouseMove,
                                             m.to) == ScreensaverInputVerdict::CloseScreensaver,
                      m.closes);
    }
}

TEST(ScreensaverTexts, FrenchOnlyForTheExactWord)
{
    TestEnv env;
    EXPECT_EQ(ReadLanguageSetting(), AppLanguageEnglish) << "no key";
    RegistryStore store(RegistryHive::CurrentUser);
    // The word is compared exactly: another case or a leading blank already gives English.
    const struct
    {
        const char* word;
        AppLanguage language;
    } cases[] = {{"french", AppLanguageFrench},   {"French", AppLanguageEnglish},  {"FRENCH", AppLanguageEnglish},
                 {"english", AppLanguageEnglish}, {" french", AppLanguageEnglish}, {"", AppLanguageEnglish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        store.WriteString(kSettingsKey, "Language", c.word);
        EXPECT_EQ(ReadLanguageSetting(), c.language);
    }
    // A number under the same name replaces the string of the last pass; a value of the wrong type
    // counts as no choice and gives English.
    store.WriteDword(kSettingsKey, "Language", 2);
    EXPECT_EQ(ReadLanguageSetting(), AppLanguageEnglish);
}

} // namespace

namespace {

TEST(ScreensaverInstall, WritesNothingWhenItsOwnPathIsUnknown)
{
    TestEnv env;
    RegistryStore store(RegistryHive::CurrentUser);
    // An empty path and a relative one are both refused, because the stored path must still lead
    // to the program from any other folder.
    for (const char* path : {"", "relative/Orvela.scr"}) {
        SCOPED_TRACE(path);
        COrvelaScreensaverApp app;
        app.SetProgramPath(path);
        EXPECT_FALSE(app.RunInstallCommand());
        // The key does not even exist, so the path is checked before the first write and no
        // half-made setting stays behind.
        EXPECT_FALSE(store.KeyExists("Control Panel\\Desktop"));
    }

    // Run as the program runs it: the failure is reported.
    COrvelaScreensaverApp app;
    app.SetProgramPath("");
    EXPECT_FALSE(app.InitInstance({"/install"}));
    // Exactly one line for the whole test, so the direct calls above reported nothing themselves;
    // the message comes from InitInstance.
    EXPECT_EQ(env.MessageBoxLines(), QStringList({"Orvela|error|Orvela could not be initialized."}));
    EXPECT_FALSE(store.KeyExists("Control Panel\\Desktop"));
}

} // namespace
