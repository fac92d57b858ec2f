// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela.scr, run as the desktop runs it: its answers to every
// switch through the message-box log, and the screensavers it launches.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "engine/screensavers/ScreensaverManager.h"
#include "engine/screensavers/ScreensaverThemeList.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/system/VersionBlock.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

// Taken from the install tree, so the program runs with the files that are installed beside it.
const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela.scr");
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// Lines of the message-box log in the form title|kind|text. They are compared whole, so a changed
// wording in the program must be changed here in both languages.
const QString kError = QStringLiteral("Orvela|error|Orvela could not be initialized.");
const QString kErrorFr = QStringLiteral("Orvela|error|Orvela n'a pas pu être initialisé.");
const QString kNotice =
    QStringLiteral("Orvela|information|To modify the settings, open Orvela and select the \"Screensavers\" tab.");
const QString kNoticeFr = QStringLiteral("Orvela|information|Pour modifier les paramètres, ouvrez Orvela et "
                                         "sélectionnez l'onglet \"Ecrans de veille\".");
const QString kNone = QStringLiteral("Orvela|information|The screensaver cannot be run because there is no "
                                     "screensaver selected. Select a screensaver from the main interface.");
const QString kNoneFr = QStringLiteral("Orvela|information|L'écran de veille ne peut pas être exécuté car il n'y a pas "
                                       "d'écran de veille sélectionné. Sélectionnez un écran de veille à partir de "
                                       "l'interface principale.");

// A file that cannot be opened reads as an empty text, so a comparison with the expected log then
// fails without a separate check.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A screensaver that writes its name and arguments to the log and, when
// `holdUntil` is given, runs until that file appears (at most 30 s).
QString MakeLoggingScreensaver(const QString& folder, const QString& name, const QString& log,
                               const QString& holdUntil = QString())
{
    QDir().mkpath(folder);
    const QString path = folder + "/" + name;
    // Logs the script's own name and its arguments, so a start of b.scr with /s gives the line
    // "b.scr /s". The log path stands in single quotes: it may hold blanks but no single quote.
    QString script = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + log + "'\n";
    // 300 rounds of 0.1 s make up the limit, so a failed test leaves no script running for good.
    // The line "ended" tells that the script came to its end.
    if (!holdUntil.isEmpty())
        script += "i=0\nwhile [ ! -e '" + holdUntil +
                  "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
                  "echo ended >> '" +
                  log + "'\n";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.toUtf8());
    f.close();
    // A newly written file is not executable, and the script could not be started without this
    // bit.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString CopyProgram(const QString& folder)
{
    QDir().mkpath(folder);
    const QString copy = folder + "/Orvela.scr";
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(kProgram, copy));
    return copy;
}

// Runs the program to its end; false when it did not end within a minute.
bool RunToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The program's error output appears in the output of the test, which helps when a run fails.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        // The process is killed and then waited for, so that none is still running when the
        // QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // Only a crash counts as a failure here. The exit code is not checked; the tests judge by
    // messages, logs and settings.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return true;
}

class ScreensaverProcessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << kProgram.toStdString();
        env.Set("DISPLAY", QString()); // no X server: the program must still answer
    }

    // Reads the log and deletes it, so each call returns just the messages since the call before.
    QStringList TakeMessages()
    {
        const QStringList lines = env.MessageBoxLines();
        QFile::remove(env.MessageBoxLog());
        return lines;
    }

    TestEnv env;
};

TEST_F(ScreensaverProcessTest, EverySwitchAnswersInTheUsersLanguage)
{
    struct Case
    {
        QStringList arguments;
        QStringList english;
        QStringList french;
    };
    // The expected messages follow the command, not its spelling: upper case, a dash and an extra
    // handle change nothing. Each of the 13 cases runs once for each of the 5 language entries, so
    // this makes 65 runs of the program.
    const QList<Case> cases = {
        {{"/x"}, {kError}, {kErrorFr}},
        {{"/a"}, {kError}, {kErrorFr}},
        {{"-A"}, {kError}, {kErrorFr}},
        {{"/c"}, {kNotice}, {kNoticeFr}},
        {{}, {kNotice}, {kNoticeFr}},
        {{"/c:1234"}, {kNotice}, {kNoticeFr}},
        {{"-c", "1234"}, {kNotice}, {kNoticeFr}},
        {{"/S"}, {kNone}, {kNoneFr}}, // nothing set as system screensaver
        {{"/s", "1234"}, {kNone}, {kNoneFr}},
        {{"-s"}, {kNone}, {kNoneFr}},
        {{"/p"}, {kError}, {kErrorFr}}, // no window to preview in
        {{"/p", "4242"}, {}, {}},       // a preview that cannot be made ends silently
        {{"/p:4242"}, {}, {}},
    };
    RegistryStore store(RegistryHive::CurrentUser);
    const struct
    {
        // The entry without a value has to stay first: the settings last through the loop, so
        // after the first write there is always a Language value.
        const char* word; // nullptr: no Language value
        bool french;
    } languages[] = {{nullptr, false}, {"french", true}, {"French", false}, {"FRENCH", false}, {"english", false}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.word ? language.word : "(none)");
        if (language.word)
            store.WriteString(kSettingsKey, "Language", language.word);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.arguments.join(' ').toStdString());
            ASSERT_TRUE(RunToEnd(kProgram, c.arguments));
            // Taking the messages after each run keeps one case from seeing those of another; an
            // empty list demands that the program stayed silent.
            EXPECT_EQ(TakeMessages(), language.french ? c.french : c.english);
        }
    }
    EXPECT_FALSE(store.KeyExists(kDesktopKey)) << "no switch but /install writes anything";
}

TEST_F(ScreensaverProcessTest, RunLaunchesAnActiveScreensaverOfTheActiveListAndWaitsForIt)
{
    // Two files steer the test: the screensaver creates the log when it starts, and the test
    // creates the release file to let it end.
    const QString log = env.Root() + "/started.log";
    const QString release = env.Root() + "/release";
    MakeLoggingScreensaver(env.WindowsDir(), "a.scr", log, release);
    const QString b = MakeLoggingScreensaver(env.SystemDir(), "b.scr", log, release);
    const QString own = CopyProgram(env.WindowsDir());
    RegistryStore store(RegistryHive::CurrentUser);
    // The system screensaver is this program itself, so it has to choose one from its list instead
    // of starting what the value names.
    store.WriteString(kDesktopKey, "SCRNSAVE.EXE", own);
    store.WriteString(kSettingsKey + "\\Screensavers", "ActiveThemeList", "Quiet");
    CScreensaverThemeList list(GetDataFolder());
    // The entry is switched off by its last field and written in other letter case than the file
    // a.scr. It must still match, which leaves b.scr, not listed at all, as the only one to start.
    list.AddPath({env.WindowsDir() + "/A.SCR", {}, false});
    ASSERT_TRUE(list.Save("Quiet"));

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(own, {"/s"});
    // The log appears as soon as the script runs; the waits after it would prove nothing if the
    // screensaver had not started yet.
    ASSERT_EVENTUALLY(QFileInfo::exists(log), 30000);
    // The screensaver runs: the program is still waiting for it.
    EXPECT_FALSE(process.waitForFinished(300));
    EXPECT_EQ(process.state(), QProcess::Running);

    // Opening for writing creates the file, and the temporary object closes it at once. Its
    // presence is what the script waits for.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(process.waitForFinished(30000));
    // A single start of b.scr, and its end is already logged when the program has finished, so the
    // program did not leave before its screensaver.
    EXPECT_EQ(ReadText(log), "b.scr /s\nended\n");
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ScreensaverProcessTest, RunWithNothingActiveStartsNothing)
{
    const QString log = env.Root() + "/started.log";
    MakeLoggingScreensaver(env.WindowsDir(), "a.scr", log);
    const QString own = CopyProgram(env.WindowsDir());
    RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", own);
    // No ActiveThemeList value is written here, so the list named "Orvela" must be the one in
    // force. Its only entry is switched off.
    CScreensaverThemeList list(GetDataFolder());
    list.AddPath({env.WindowsDir() + "/a.scr", {}, false});
    ASSERT_TRUE(list.Save("Orvela"));

    ASSERT_TRUE(RunToEnd(own, {"/s"}));
    EXPECT_FALSE(QFileInfo::exists(log));
    // Having no active entry is not an error and shows nothing, unlike a system screensaver that
    // is not set, which gives a message.
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ScreensaverProcessTest, RunStartsTheSystemScreensaverOfAnotherFolder)
{
    const QString log = env.Root() + "/started.log";
    // Blanks in the folder and in the file name show that the path is passed on as one piece and
    // not split into arguments.
    const QString saver = MakeLoggingScreensaver(env.Root() + "/My Savers", "Deep Space.scr", log);
    RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", saver);
    ASSERT_TRUE(RunToEnd(kProgram, {"/s"}));
    // The screensaver named by the settings is another program, so it is started directly, with /s
    // handed on and without a theme list.
    EXPECT_EQ(ReadText(log), "Deep Space.scr /s\n");
}

TEST_F(ScreensaverProcessTest, NeverStartsItselfAgainWhateverNamesIt)
{
    // The system screensaver value names this very program through a link,
    // and the only screensaver of the Windows folder is a link to it.
    const QString elsewhere = CopyProgram(env.Root() + "/install");
    const QString link = env.WindowsDir() + "/link.scr";
    ASSERT_TRUE(QFile::link(elsewhere, link));
    RegistryStore store(RegistryHive::CurrentUser);
    store.WriteString(kDesktopKey, "SCRNSAVE.EXE", link);
    // A program that started itself would wait for its copy, which would wait for the next one;
    // the run would then not end within the limit of RunToEnd.
    ASSERT_TRUE(RunToEnd(elsewhere, {"/s"}));

    // The same without the link: the value names the program by its plain path.
    store.WriteString(kDesktopKey, "SCRNSAVE.EXE", elsewhere);
    ASSERT_TRUE(RunToEnd(elsewhere, {"/s"}));

    const QString own = CopyProgram(env.WindowsDir());
    // QFile::link fails when the name exists, so the old link is removed before it is made again
    // for the copy in the Windows folder.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(own, link));
    store.WriteString(kDesktopKey, "SCRNSAVE.EXE", own);
    ASSERT_TRUE(RunToEnd(own, {"/s"}));
    // The messages of the three runs are taken together, so none of them may have shown one.
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ScreensaverProcessTest, InstallMakesItTheSystemScreensaver)
{
    const QString program = CopyProgram(env.Root() + "/Program Files/Kestrune");
    ASSERT_TRUE(RunToEnd(program, {"/install"}));
    RegistryStore store(RegistryHive::CurrentUser);
    // The path is stored in canonical form, with links resolved. The fallback "missing" gives a
    // readable failure when the value was not written.
    EXPECT_EQ(store.ReadString(kDesktopKey, "SCRNSAVE.EXE").value_or("missing"),
              QFileInfo(program).canonicalFilePath());
    EXPECT_EQ(store.ReadString(kDesktopKey, "ScreenSaveActive").value_or("missing"), "1");
    // Reading it back through the engine's own function shows that writer and reader agree on the
    // key and the form of the path.
    EXPECT_EQ(GetSystemScreensaverPath(), QFileInfo(program).canonicalFilePath());
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ScreensaverProcessTest, CarriesItsVersionBlock)
{
    // Read from the file itself, without starting the program; an empty result means that the file
    // has no such block.
    const std::optional<VersionBlock> block = ReadVersionBlock(kProgram);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->Value("FileDescription"), "Orvela Screensaver");
    EXPECT_EQ(block->Value("FileVersion"), "1.0.0.1");
    // The name shown to users is shorter than the FileDescription "Orvela Screensaver", so it is
    // not that text passed on as it stands.
    EXPECT_EQ(GetScreensaverDisplayName(kProgram), "Orvela");
}

} // namespace
