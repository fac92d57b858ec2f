// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Screensaver theme lists, the installed screensavers and the screensaver
// starter, on real files and registry hives of a private environment; only
// the process starter and the random source are fakes.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "engine/common/RandomSource.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/screensavers/ScreensaverThemeList.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/system/ScreensaverControl.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks how screensaver lists are stored on disk, which screensavers count as installed, how the
// idle time is limited, and which program a start finally launches. Helpers at the top build the
// inputs: UTF-16 texts, executable scripts, real programs with a version section, and a guard
// against calls that hang on a pipe. The base fixture pairs a manager with a private environment,
// and tests lay out files or registry values there before they call the code and compare paths,
// names and counts. The starter fixture builds on it with a recording process starter and scripted
// random numbers, so a start is judged by its recorded calls, waits, draws and messages.
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// Writes the byte-order mark and then each code unit low byte first, so 'A' becomes 41 00. Line
// ends are not translated; a text that needs CR LF must hold it already.
QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell them apart has to check existence itself.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders, so the path is made first. Writing a list file
    // therefore also makes the folder of that list.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure. Empty bytes still create the file, because 0 bytes
    // written equals size 0.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A screensaver that is a shell script: it has no version block.
QString MakeScript(const QString& folder, const QString& name)
{
    const QString path = folder + "/" + name;
    WriteBytes(path, "#!/bin/sh\nexit 0\n");
    // The owner's execute bit is added to the permissions the file already has. Without it a
    // program in the desktop's collection would not be listed, as the not-executable case further
    // down shows.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// A real program carrying the given version texts (an empty list: a block
// without any text).
QString MakeProgramWithVersionBlock(const QString& folder, const QString& name,
                                    const QList<QPair<QString, QString>>& texts)
{
    // The section is a marker, then key and value texts, each closed by a zero byte. The single
    // pair ProductName, Aardvark gives the marker, 0, ProductName, 0, Aardvark, 0, 0.
    QByteArray section("ORVELA-VERSION-1");
    section.append('\0');
    for (const auto& [key, value] : texts) {
        section.append(key.toUtf8()).append('\0');
        section.append(value.toUtf8()).append('\0');
    }
    // This extra zero stands where the next key would begin and so closes the list. With no texts
    // the section is just the marker and two zeros.
    section.append('\0');
    const QString sectionFile = folder + "/" + name + ".section";
    const QString path = folder + "/" + name;
    WriteBytes(sectionFile, section);
    // QFile::copy refuses to overwrite, so a file left under this name would otherwise stay in
    // place and receive the section.
    QFile::remove(path);
    // objcopy needs a valid object file to add a section to, which a shell script is not. Given
    // one file name, it rewrites that file in place.
    QFile::copy(QStringLiteral("/bin/true"), path);
    const int rc = QProcess::execute(QStringLiteral("objcopy"),
                                     {QStringLiteral("--add-section"), ".orvela_version=" + sectionFile, path});
    QFile::remove(sectionFile);
    // An EXPECT is used because the fatal ASSERT macros can only stand in functions that return
    // void, and this one returns the path.
    EXPECT_EQ(rc, 0) << "objcopy could not make " << path.toStdString();
    return path;
}

// Runs `work` on a thread of its own and waits for it. A call that blocks on
// one of `pipes` is let go by opening that pipe for writing, so that a
// regression fails the test instead of hanging the suite.
::testing::AssertionResult ReturnsWithoutBlocking(const std::function<void()>& work, const QStringList& pipes)
{
    // The async policy is stated because a deferred task would not run until get(), and wait_for
    // would then never report it as ready.
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
        // get() throws again whatever the work threw, so an exception on the other thread reaches
        // the test instead of being lost.
        done.get();
        return ::testing::AssertionSuccess();
    }
    // The pipes are opened again in every round because work freed from one pipe may go on to
    // block on the next. The function returns only after the work has ended, so locals that the
    // work captured by reference stay valid.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const QString& pipe : pipes) {
            // With O_NONBLOCK, opening a pipe for writing fails at once when nobody is reading, so
            // this thread cannot get stuck itself. When a reader is waiting, the open lets it
            // through, and the close gives it end of file.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    return ::testing::AssertionFailure() << "blocked on a pipe until it was opened for writing";
}

// The order of the entries is kept, so a comparison with a list of paths also checks the sorting.
QStringList Paths(const CScreensaverPathArray& entries)
{
    QStringList paths;
    for (const CScreensaverPath& e : entries)
        paths << e.path;
    return paths;
}

QStringList DisplayNames(const CScreensaverPathArray& entries)
{
    QStringList names;
    for (const CScreensaverPath& e : entries)
        names << e.displayName;
    return names;
}

// Common ground for the tests: each test gets a fresh fixture object, and with it its own manager
// and environment.
class ScreensaverTest : public ::testing::Test
{
  protected:
    // The texts are the data folder, the message shown when there is no screensaver to start, and
    // the name of the default list. They are set here rather than during construction, so that the
    // data folder is asked for once env exists.
    void SetUp() override { screensavers.SetTexts({GetDataFolder(), QStringLiteral("No screensaver"), "Orvela"}); }

    // The folder name is spelled out instead of being taken from the code under test, so a change
    // of the on-disk layout makes the tests fail.
    QString ListsFolder() const { return GetDataFolder() + "/Screensaver Theme Lists"; }

    CScreensaverManager screensavers;

    TestEnv env;
};

// ------------------------------------------------------------ list file

TEST_F(ScreensaverTest, SavedListFileHasTheExactBytes)
{
    CScreensaverThemeList list(GetDataFolder());
    ASSERT_TRUE(list.AddPath({"/usr/win/a.scr", "A", false}));
    // The second entry has a display name, is active and holds markup characters. Only its path
    // reaches the file, which is why it comes back disabled and nameless below.
    ASSERT_TRUE(list.AddPath({"/usr/win/b <new> & old.scr", "B", true}));
    ASSERT_TRUE(list.Save("Evening"));

    // The layout is fixed to the byte: tabs for depth, CR LF after every line including the last,
    // angle brackets escaped but the ampersand left plain. The loader has to accept that bare
    // ampersand, as the read-back shows.
    const QString expected = QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                                            "<Screensavers>\r\n"
                                            "\t<ScreensaverPath>\r\n"
                                            "\t\t<DiskPath>/usr/win/a.scr</DiskPath>\r\n"
                                            "\t</ScreensaverPath>\r\n"
                                            "\t<ScreensaverPath>\r\n"
                                            "\t\t<DiskPath>/usr/win/b &lt;new&gt; & old.scr</DiskPath>\r\n"
                                            "\t</ScreensaverPath>\r\n"
                                            "</Screensavers>\r\n");
    EXPECT_EQ(ReadBytes(ListsFolder() + "/Evening/DisabledScreensavers.xml"), Utf16File(expected));

    // Read back: the same paths, each disabled, without display name.
    CScreensaverThemeList loaded(GetDataFolder());
    EXPECT_TRUE(loaded.Load("Evening"));
    ASSERT_EQ(loaded.entries.size(), 2);
    EXPECT_EQ(Paths(loaded.entries), QStringList({"/usr/win/a.scr", "/usr/win/b <new> & old.scr"}));
    for (const CScreensaverPath& e : loaded.entries) {
        EXPECT_FALSE(e.active);
        EXPECT_TRUE(e.displayName.isEmpty());
    }
}

TEST_F(ScreensaverTest, EmptyListIsOneEmptyElementAndLoadsEmpty)
{
    CScreensaverThemeList list(GetDataFolder());
    ASSERT_TRUE(list.Save("Empty"));
    // Without entries the opening and closing tags share one line, unlike the layout of a filled
    // list.
    EXPECT_EQ(ReadBytes(ListsFolder() + "/Empty/DisabledScreensavers.xml"),
              Utf16File("<?xml version=\"1.0\"?>\r\n<Screensavers></Screensavers>\r\n"));
    CScreensaverThemeList loaded(GetDataFolder());
    loaded.Load("Empty");
    EXPECT_TRUE(loaded.entries.isEmpty());
}

TEST_F(ScreensaverTest, SaveRecreatesMissingFoldersAndReportsAFolderThatCannotBeMade)
{
    // The whole data folder is gone: every level is made again.
    QDir(GetDataFolder()).removeRecursively();
    CScreensaverThemeList list(GetDataFolder());
    // The same list object is used for both saves, so the different results come from the state of
    // the disk alone.
    list.AddPath({"/x.scr", {}, false});
    EXPECT_TRUE(list.Save("Night"));
    EXPECT_TRUE(QFileInfo::exists(ListsFolder() + "/Night/DisabledScreensavers.xml"));

    // A file where the lists folder should be: nothing can be written.
    QDir(ListsFolder()).removeRecursively();
    WriteBytes(ListsFolder(), "not a folder");
    EXPECT_FALSE(list.Save("Night"));
    // The file standing in the way must survive the failed save unchanged; Save may not delete it
    // to make room for the folder.
    EXPECT_EQ(ReadBytes(ListsFolder()), QByteArray("not a folder"));
}

TEST_F(ScreensaverTest, SaveReplacesTheFileWholeThroughATemporaryFile)
{
    CScreensaverThemeList first(GetDataFolder());
    first.AddPath({"/one.scr", {}, false});
    first.AddPath({"/two.scr", {}, false});
    ASSERT_TRUE(first.Save("Mine"));
    // The second list never loaded the first one, so its save has to replace the two stored paths
    // and not merge with them. Its text is also shorter, so old bytes left at the end of the file
    // would show up when it is loaded.
    CScreensaverThemeList second(GetDataFolder());
    second.AddPath({"/three.scr", {}, false});
    ASSERT_TRUE(second.Save("Mine"));

    CScreensaverThemeList loaded(GetDataFolder());
    loaded.Load("Mine");
    EXPECT_EQ(Paths(loaded.entries), QStringList({"/three.scr"}));
    // Nothing but the list file is left in the folder.
    EXPECT_EQ(QDir(ListsFolder() + "/Mine").entryList(QDir::Files | QDir::Hidden),
              QStringList({"DisabledScreensavers.xml"}));
}

TEST_F(ScreensaverTest, LoaderToleratesWhatHandsAndOlderVersionsWrote)
{
    struct Case
    {
        const char* what;
        QByteArray bytes; // the file; empty: no file at all
        QStringList paths;
    };
    // A record counts once its ScreensaverPath element is recognised, even if no path can be read
    // from it; it then gives an entry with an empty path. So in the wrong-case example the first
    // record vanishes, while the second, whose inner name is unknown, yields "". The damaged
    // example keeps /a.scr and adds "" for the broken record. A missing end of the top element is
    // treated more strictly: the whole file then gives nothing, even though its one record is
    // complete.
    const Case cases[] = {
        {"no file", {}, {}},
        {"another top element name",
         Utf16File("<?xml version=\"1.0\"?>\r\n<Other><ScreensaverPath><DiskPath>/a.scr</DiskPath></ScreensaverPath>"
                   "</Other>\r\n"),
         {"/a.scr"}},
        {"element names in another case are skipped",
         Utf16File("<Screensavers><screensaverpath><DiskPath>/a.scr</DiskPath></screensaverpath>"
                   "<ScreensaverPath><diskpath>/b.scr</diskpath></ScreensaverPath></Screensavers>"),
         {""}},
        {"paths differing in case give the first",
         Utf16File("<Screensavers><ScreensaverPath><DiskPath>/W/A.scr</DiskPath></ScreensaverPath>"
                   "<ScreensaverPath><DiskPath>/w/a.SCR</DiskPath></ScreensaverPath></Screensavers>"),
         {"/W/A.scr"}},
        {"the last DiskPath counts, untrimmed",
         Utf16File("<Screensavers><ScreensaverPath><DiskPath>/a.scr</DiskPath><DiskPath> /b.scr </DiskPath>"
                   "</ScreensaverPath></Screensavers>"),
         {" /b.scr "}},
        {"a damaged record keeps the records before it",
         Utf16File("<Screensavers><ScreensaverPath><DiskPath>/a.scr</DiskPath></ScreensaverPath>"
                   "<ScreensaverPath><DiskPath>/b.scr</DiskP</ScreensaverPath></Screensavers>"),
         {"/a.scr", ""}},
        {"a truncated file reads as empty",
         Utf16File("<Screensavers><ScreensaverPath><DiskPath>/a.scr</DiskPath></ScreensaverPath>"),
         {}},
        {"8-bit UTF-8 text without byte-order mark",
         QByteArray("<Screensavers><ScreensaverPath><DiskPath>/\xC3\xA9t\xC3\xA9.scr</DiskPath></ScreensaverPath>"
                    "</Screensavers>"),
         {QString::fromUtf8("/\xC3\xA9t\xC3\xA9.scr")}},
        {"an unclosed declaration reads as empty", Utf16File("<?xml version=\"1.0\"<Screensavers>"), {}},
        {"an empty file", QByteArray(), {}},
    };
    // The counter gives each case a list folder of its own, so a file written for one case cannot
    // be read by another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("List%1").arg(n++);
        // "no file" and "an empty file" both have empty bytes, so the case name decides whether a
        // file of zero length is written.
        if (!c.bytes.isEmpty() || QByteArray(c.what) == "an empty file") {
            ASSERT_TRUE(WriteBytes(ListsFolder() + "/" + name + "/DisabledScreensavers.xml", c.bytes));
        }
        CScreensaverThemeList list(GetDataFolder());
        // Load reports success for every one of these inputs, including a missing or truncated
        // file. Its result therefore does not tell whether anything was read; the entries do.
        EXPECT_TRUE(list.Load(name));
        EXPECT_EQ(Paths(list.entries), c.paths);
    }
}

TEST_F(ScreensaverTest, LoadAppendsAndNeverHoldsAPathTwice)
{
    CScreensaverThemeList saved(GetDataFolder());
    saved.AddPath({"/a.scr", {}, false});
    saved.AddPath({"/b.scr", {}, false});
    saved.Save("Two");

    CScreensaverThemeList list(GetDataFolder());
    // The entry held before loading wins: it keeps its place, its spelling and its state, and the
    // stored /b.scr is dropped as the same path in another case.
    list.AddPath({"/B.SCR", "held", true});
    list.Load("Two");
    EXPECT_EQ(Paths(list.entries), QStringList({"/B.SCR", "/a.scr"}));
    // The path that came from the file now blocks a later AddPath too, again regardless of case,
    // and the refusal is reported as false.
    EXPECT_FALSE(list.AddPath({"/A.scr", {}, true}));
}

TEST_F(ScreensaverTest, ListNameInAnotherCaseFindsTheSameFolder)
{
    CScreensaverThemeList saved(GetDataFolder());
    saved.AddPath({"/a.scr", {}, false});
    ASSERT_TRUE(saved.Save("Evening"));
    CScreensaverThemeList loaded(GetDataFolder());
    // The folder on disk is called Evening, and file names here are case-sensitive, so the folder
    // cannot be found by simply joining the given name to the path.
    loaded.Load("EVENING");
    EXPECT_EQ(Paths(loaded.entries), QStringList({"/a.scr"}));
    // A name that would leave the lists folder reads nothing and saves nothing.
    EXPECT_FALSE(saved.Save(".."));
    // From the lists folder, ".." leads to the data folder, so this is where a list file would
    // have landed.
    EXPECT_FALSE(QFileInfo::exists(GetDataFolder() + "/DisabledScreensavers.xml"));
}

// ------------------------------------------------------------ installed screensavers

TEST_F(ScreensaverTest, FileTitleDropsOnlyAFinalScrSuffix)
{
    // The suffix is matched in any case and removed once: a.scr.scr becomes a.scr. It has to be
    // the end of the name, so x.scrx stays whole.
    const struct
    {
        const char* path;
        const char* title;
    } cases[] = {
        {"/w/Mystify.SCR", "Mystify"}, {"/w/ribbons.scr", "ribbons"}, {"/w/notes.txt", "notes.txt"},
        {"/w/x.scrx", "x.scrx"},       {"/w/a.scr.scr", "a.scr"},     {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetScreensaverFileTitle(c.path), QString(c.title));
    }
}

TEST_F(ScreensaverTest, DisplayNameComesFromTheVersionBlock)
{
    using Texts = QList<QPair<QString, QString>>;
    // In these cases a ProductName wins unless it names both Microsoft and Windows, as "Windows
    // Things" shows. Otherwise the FileDescription is taken without its ending " Screen Saver",
    // which is matched with case, so "Ribbons screen saver" stays whole. If such a product has no
    // description, the file title is used and InternalName is ignored. Without a ProductName the
    // order is FileDescription, InternalName, file title, each trimmed. For a script the texts are
    // not used, because it gets no version block.
    const struct Case
    {
        const char* file;
        bool script;
        Texts texts;
        const char* expected;
    } cases[] = {
        {"Mystify.SCR", true, {}, "Mystify"},
        {"  spaced .scr", true, {}, "  spaced "}, // no block: the title as it stands
        {"star.scr", false, {{"ProductName", "Starfield Deluxe"}, {"FileDescription", "Stars"}}, "Starfield Deluxe"},
        {"bubbles.scr",
         false,
         {{"ProductName", "Microsoft\u00AE Windows\u00AE Operating System"},
          {"FileDescription", "Bubbles Screen Saver"}},
         "Bubbles"},
        {"ms-empty.scr", false, {{"ProductName", "Microsoft Windows"}, {"InternalName", "inner"}}, "ms-empty"},
        {"ms-keep.scr",
         false,
         {{"ProductName", "Microsoft Windows"}, {"FileDescription", "Ribbons screen saver"}},
         "Ribbons screen saver"},
        {"win-only.scr", false, {{"ProductName", "Windows Things"}, {"FileDescription", "x"}}, "Windows Things"},
        {"desc.scr", false, {{"FileDescription", "  Ribbons  "}}, "Ribbons"},
        {"inner.scr", false, {{"InternalName", " inner name "}}, "inner name"},
        {" blank .scr", false, {}, "blank"}, // a block without texts: the title, trimmed
    };
    const QString folder = env.WindowsDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path =
            c.script ? MakeScript(folder, c.file) : MakeProgramWithVersionBlock(folder, c.file, c.texts);
        EXPECT_EQ(GetScreensaverDisplayName(path), QString(c.expected));
    }
}

TEST_F(ScreensaverTest, EnumerationListsBothFoldersWithoutOurOwnSortedByName)
{
    const QString win = env.WindowsDir();
    const QString sys = env.SystemDir();
    MakeScript(win, "beta.scr");
    MakeScript(win, "Alpha.SCR");
    MakeScript(win, "Orvela.scr");
    // Both this name and Orvela.scr must be missing from the result: a file is left out when its
    // name contains that text in any case, not only when it equals it.
    MakeScript(win, "MyORVELA.SCR.scr");
    MakeScript(win, "notes.txt");
    // A folder is left out although its name ends in .scr.
    QDir(win).mkdir("folder.scr");
    MakeScript(sys, "gamma.scr");
    MakeScript(sys, "alpha.scr");
    // The product name puts this file first in the result, although its file name would put it
    // last. That proves the sorting goes by display name.
    MakeProgramWithVersionBlock(sys, "zzz.scr", {{"ProductName", "Aardvark"}});

    CScreensaverPathArray entries;
    // An entry already in the array has to be gone afterwards: the enumeration replaces the
    // content and does not append to it.
    entries.append({"/stale.scr", "stale", false});
    EnumerateInstalledScreensavers(entries);
    EXPECT_EQ(Paths(entries), QStringList({sys + "/zzz.scr", win + "/Alpha.SCR", sys + "/alpha.scr", win + "/beta.scr",
                                           sys + "/gamma.scr"}));
    EXPECT_EQ(DisplayNames(entries), QStringList({"Aardvark", "Alpha", "alpha", "beta", "gamma"}));
    // Freshly listed screensavers are all active; only applying a theme list switches some of them
    // off.
    EXPECT_EQ(CountActiveScreensavers(entries), 5);

    // A theme list that disables one of them (its path in another case) and
    // names one that is not installed.
    CScreensaverThemeList list(GetDataFolder());
    list.AddPath({win.toUpper() + "/BETA.SCR", {}, false});
    list.AddPath({"/gone.scr", {}, false});
    ASSERT_TRUE(list.Save("Quiet"));
    ApplyScreensaverThemeList(entries, list);
    // Five installed minus beta gives four. The path /gone.scr matches nothing and so does not
    // lower the count.
    EXPECT_EQ(CountActiveScreensavers(entries), 4);
    EXPECT_FALSE(entries[3].active);
    // This count works from the list's name alone: it does not see the array above, yet has to
    // arrive at the same number.
    EXPECT_EQ(CountActiveScreensaversInThemeList(screensavers, "Quiet"), 4);
    // No list was saved under the default name, so nothing is disabled and all five count.
    EXPECT_EQ(CountActiveScreensaversInThemeList(screensavers, "Orvela"), 5);
}

// The desktop's own collection, as Debian lays it out: a program per
// screensaver and a description NAME.xml naming it and its label. Only a
// description whose program can be run gives a screensaver; the label is
// read in the encoding its file declares.
TEST_F(ScreensaverTest, TheDesktopsCollectionIsListedByItsLabelsBesideTheScrFiles)
{
    const QString programs = env.SystemScreensaversDir();
    const QString config = env.SystemScreensaversConfigDir();
    const QString scr = MakeScript(env.WindowsDir(), "Lake.scr");
    const QString deco = MakeScript(programs, "deco");
    const QString moire = MakeScript(programs, "moire");
    const QString bare = MakeScript(programs, "bare");
    // A program that no description names must not appear, even though it can be run.
    MakeScript(programs, "helper-without-description");
    WriteBytes(programs + "/not-executable", "#!/bin/sh\n");
    struct Description
    {
        const char* file;
        QByteArray text;
    };
    // Only the first three descriptions give an entry. The others fail because the program does
    // not exist, cannot be run or lies outside the programs folder, or because the text is cut
    // short, has another top element or is empty. The "outside" name leads to Lake.scr, which does
    // exist, so that file must appear once, under its own title.
    const Description descriptions[] = {
        {"deco.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<screensaver name=\"deco\" "
                     "_label=\"Deco\">\n  <command arg=\"--root\"/>\n</screensaver>\n"},
        // The label in Latin-1, as the file declares.
        {"moire.xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<screensaver name=\"moire\" _label=\"Moir\xE9\"/>"},
        // No label: the program's name.
        {"bare.xml", "<screensaver name=\"bare\"/>"},
        {"missing-program.xml", "<screensaver name=\"gone\" _label=\"Gone\"/>"},
        {"not-executable.xml", "<screensaver name=\"not-executable\" _label=\"Not executable\"/>"},
        {"outside.xml", "<screensaver name=\"../../windows/Lake.scr\" _label=\"Outside\"/>"},
        {"broken.xml", "<screensaver name=\"deco\" _label=\"Broken"},
        {"other-root.xml", "<settings name=\"deco\" _label=\"Other\"/>"},
        {"empty.xml", ""},
    };
    for (const Description& d : descriptions)
        ASSERT_TRUE(WriteBytes(config + "/" + d.file, d.text)) << d.file;

    CScreensaverPathArray entries;
    EnumerateInstalledScreensavers(entries);
    // The order follows the labels without regard to case: bare, Deco, Lake, Moiré. A comparison
    // by character code would put the capital D before the small b.
    EXPECT_EQ(Paths(entries), QStringList({bare, deco, scr, moire}));
    EXPECT_EQ(DisplayNames(entries), QStringList({"bare", "Deco", "Lake", QString::fromUtf8("Moiré")}));
    // A program's path alone is enough to find its label, without an enumerated array.
    EXPECT_EQ(GetScreensaverDisplayName(deco), "Deco");

    // A theme list keeps a collection screensaver by its program's path,
    // which comes back from the file as it went in.
    CScreensaverThemeList list(GetDataFolder());
    list.AddPath({deco, {}, false});
    ASSERT_TRUE(list.Save("Calm"));
    CScreensaverThemeList loaded(GetDataFolder());
    loaded.Load("Calm");
    ASSERT_EQ(loaded.entries.size(), 1);
    EXPECT_EQ(loaded.entries[0].path, deco);
    ApplyScreensaverThemeList(entries, loaded);
    // deco is at index 1 in the sorted order checked above, and applying the list does not move
    // the entries.
    EXPECT_FALSE(entries[1].active);
    EXPECT_EQ(CountActiveScreensaversInThemeList(screensavers, "Calm"), 3);

    // Chosen by hand, it is the system screensaver by that path.
    SetSystemScreensaverPath(deco);
    EXPECT_EQ(GetSystemScreensaverPath(), deco);
    EXPECT_EQ(GetScreensaverMode(), ScreensaverModeOther);

    // The collection moved away: nothing of it is listed.
    env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", env.Root() + "/nowhere");
    EnumerateInstalledScreensavers(entries);
    EXPECT_EQ(Paths(entries), QStringList({scr}));
}

// A pipe or a device where a screensaver or its description is looked for
// (a named pipe left by some tool, a link to a device) is passed over
// without being opened for a blocking read: the listing and the lookup of a
// name return at once.
TEST_F(ScreensaverTest, PipesAndDevicesAmongScreensaversAndDescriptionsAreNeverRead)
{
    const QString programs = env.SystemScreensaversDir();
    const QString config = env.SystemScreensaversConfigDir();
    const QString win = env.WindowsDir();
    const QString deco = MakeScript(programs, "deco");
    // The program itself is sound, but its description, trap.xml, will be a pipe. It is therefore
    // left out of the listing, and asking for its name falls back to the file title.
    const QString trap = MakeScript(programs, "trap");
    const QString scr = MakeScript(win, "Lake.scr");
    ASSERT_TRUE(WriteBytes(config + "/deco.xml", "<screensaver name=\"deco\" _label=\"Deco\"/>"));
    // A list whose file is a pipe, and a pipe among the lists' folders.
    ASSERT_TRUE(CreateScreensaverThemeList(screensavers, "Calm"));
    const QString listFile = CScreensaverThemeList::ListFilePath(GetDataFolder(), "Calm");
    ASSERT_FALSE(listFile.isEmpty());
    // mkfifo fails if the name is already taken, so a list file that creation may have left has to
    // go first. Creating the list was still needed for its folder.
    QFile::remove(listFile);
    const QStringList pipes = {config + "/trap.xml", config + "/pipe.xml", win + "/pipe.scr", listFile,
                               ListsFolder() + "/Pipe"};
    for (const QString& pipe : pipes)
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0) << pipe.toStdString();
    // /dev/null is a character device and reads as empty without blocking, so these links test
    // that devices are passed over, not that the call returns in time.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), config + "/null.xml"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), win + "/null.scr"));

    CScreensaverPathArray entries;
    // The results are kept outside the work and compared after it has ended, which keeps the
    // checks on the test's own thread.
    QString trapName, pipeName, nullName;
    QStringList lists;
    CScreensaverThemeList calm(GetDataFolder());
    EXPECT_TRUE(ReturnsWithoutBlocking(
        [&] {
            GetScreensaverThemeListNames(screensavers, lists);
            calm.Load("Calm");
            EnumerateInstalledScreensavers(entries);
            trapName = GetScreensaverDisplayName(trap);
            pipeName = GetScreensaverDisplayName(win + "/pipe.scr");
            nullName = GetScreensaverDisplayName(win + "/null.scr");
        },
        pipes));
    EXPECT_EQ(Paths(entries), QStringList({deco, scr}));
    EXPECT_EQ(DisplayNames(entries), QStringList({"Deco", "Lake"}));
    // No description to read: the file's own title.
    EXPECT_EQ(trapName, "trap");
    EXPECT_EQ(pipeName, "pipe");
    EXPECT_EQ(nullName, "null");
    // A list is known by its folder, so Calm is still named although its file is a pipe, while the
    // pipe called Pipe is no folder and is not.
    EXPECT_TRUE(lists.contains("Calm"));
    EXPECT_FALSE(lists.contains("Pipe"));
    EXPECT_TRUE(calm.entries.isEmpty());
}

TEST_F(ScreensaverTest, NoFoldersNoScreensavers)
{
    // Both folders are pointed at paths that do not exist, and the enumeration has to treat them
    // like empty ones.
    env.Set("ORVELA_WINDOWS_DIR", env.Root() + "/missing");
    env.Set("ORVELA_SYSTEM_DIR", env.Root() + "/missing2");
    CScreensaverPathArray entries;
    EnumerateInstalledScreensavers(entries);
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(CountActiveScreensaversInThemeList(screensavers, "Orvela"), 0);
}

// ------------------------------------------------------------ list folders

TEST_F(ScreensaverTest, ListNamesAlwaysHoldTheDefaultOnce)
{
    const CScreensaverManager& manager = screensavers;
    QStringList names{"stale"};
    GetScreensaverThemeListNames(manager, names);
    // The lists folder has not been made by this test yet, but the default is still named, and the
    // old content of the array is gone.
    EXPECT_EQ(names, QStringList({"Orvela"}));

    QDir().mkpath(ListsFolder() + "/orvela");
    QDir().mkpath(ListsFolder() + "/Beach");
    GetScreensaverThemeListNames(manager, names);
    // The folder "orvela" stands for the default, so "Orvela" is not added beside it, and the
    // spelling found on disk is the one shown.
    EXPECT_EQ(names, QStringList({"Beach", "orvela"}));
}

TEST_F(ScreensaverTest, CreateDeleteRenameKeepTheRules)
{
    const CScreensaverManager& manager = screensavers;
    EXPECT_TRUE(CreateScreensaverThemeList(manager, "Beach"));
    EXPECT_TRUE(QFileInfo(ListsFolder() + "/Beach").isDir());
    EXPECT_FALSE(CreateScreensaverThemeList(manager, "Beach"));
    EXPECT_FALSE(CreateScreensaverThemeList(manager, "BEACH"));
    // These are the empty name, the two folder names with a special meaning, a name with a
    // separator and one with a control character. Each is tried for creating, for deleting and as
    // the target of a rename; Beach has to survive, since it is renamed later on.
    for (const char* bad : {"", ".", "..", "a/b", "tab\there"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CreateScreensaverThemeList(manager, bad));
        EXPECT_FALSE(DeleteScreensaverThemeList(manager, bad));
        EXPECT_FALSE(RenameScreensaverThemeList(manager, "Beach", bad));
    }
    // Deleting "" or ".." could reach the lists folder or the data folder itself, so the test
    // makes sure the data folder is still there.
    EXPECT_TRUE(QFileInfo(GetDataFolder()).isDir());

    for (const char* defaultName : {"Orvela", "ORVELA", "orvela"}) {
        SCOPED_TRACE(defaultName);
        // The folder is really made, so the refusals that follow cannot be explained by there
        // being nothing to delete or rename.
        QDir().mkpath(ListsFolder() + "/Orvela");
        EXPECT_FALSE(DeleteScreensaverThemeList(manager, defaultName));
        EXPECT_FALSE(RenameScreensaverThemeList(manager, defaultName, "Other"));
        EXPECT_TRUE(QFileInfo(ListsFolder() + "/Orvela").isDir());
    }

    EXPECT_TRUE(CreateScreensaverThemeList(manager, "Mountains"));
    // A rename may not land on an existing list in another case, nor, in the next line, on the
    // default name, although no list is lost by the latter.
    EXPECT_FALSE(RenameScreensaverThemeList(manager, "Beach", "mountains"));
    EXPECT_FALSE(RenameScreensaverThemeList(manager, "Beach", "orvela"));
    EXPECT_TRUE(RenameScreensaverThemeList(manager, "Beach", "Sea"));
    EXPECT_TRUE(QFileInfo(ListsFolder() + "/Sea").isDir());
    EXPECT_FALSE(QFileInfo::exists(ListsFolder() + "/Beach"));
    EXPECT_TRUE(DeleteScreensaverThemeList(manager, "Sea"));
    EXPECT_FALSE(QFileInfo::exists(ListsFolder() + "/Sea"));
}

TEST_F(ScreensaverTest, DeletingAListNeverFollowsALinkOutOfIt)
{
    const CScreensaverManager& manager = screensavers;
    const QString outside = env.Root() + "/precious";
    WriteBytes(outside + "/keep.txt", "keep");

    // A link inside the list folder.
    ASSERT_TRUE(CreateScreensaverThemeList(manager, "Linked"));
    // Deleting the list has to remove this link itself and not descend through it into the folder
    // it points to.
    ASSERT_TRUE(QFile::link(outside, ListsFolder() + "/Linked/escape"));
    EXPECT_TRUE(DeleteScreensaverThemeList(manager, "Linked"));
    EXPECT_FALSE(QFileInfo::exists(ListsFolder() + "/Linked"));
    EXPECT_EQ(ReadBytes(outside + "/keep.txt"), QByteArray("keep"));

    // The list folder itself is a link.
    ASSERT_TRUE(QFile::link(outside, ListsFolder() + "/Alias"));
    // The return value is left open on purpose of the check that follows: what counts is that the
    // file behind the link survives.
    DeleteScreensaverThemeList(manager, "Alias");
    EXPECT_EQ(ReadBytes(outside + "/keep.txt"), QByteArray("keep"));
}

// ------------------------------------------------------------ idle time

TEST_F(ScreensaverTest, TimeOutIsReadInWholeMinutesWithinLimits)
{
    // No display: nothing to fall back on when no idle time is stored.
    const auto control = std::make_shared<FakeScreensaverControl>();
    // The control is shared by the whole process, so the previous one is kept here and put back at
    // the end of the test.
    const std::shared_ptr<IScreensaverControl> previous = SetCurrentScreensaverControl(control);
    RegistryStore store(RegistryHive::CurrentUser);
    EXPECT_EQ(GetScreenSaveTimeOutMinutes(), 1) << "no key";
    store.WriteString(kDesktopKey, "ScreenSaveActive", "1");
    EXPECT_EQ(GetScreenSaveTimeOutMinutes(), 1) << "no value";

    // Stored seconds are divided by 60, rounded down and held between 1 and 9999: 119 gives 1, and
    // 600000 gives 10000, which is cut to 9999. Reading skips leading blanks and stops at the
    // first character that is no digit, so " 120x" is 120 seconds, or 2 minutes. Numbers too large
    // for an integer end at the nearer limit instead of wrapping round.
    const struct
    {
        const char* stored;
        int minutes;
    } cases[] = {
        {"600", 10},
        {"59", 1},
        {"600000", 9999},
        {"abc", 1},
        {"", 1},
        {" 120x", 2},
        {"-600", 1},
        {"119", 1},
        {"599940", 9999},
        {"99999999999999999999", 9999},
        {"-99999999999999999999", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.WriteString(kDesktopKey, "ScreenSaveTimeOut", c.stored);
        EXPECT_EQ(GetScreenSaveTimeOutMinutes(), c.minutes);
    }
    // The longest text that is still read has 255 characters; its huge number is cut to the upper
    // limit. One more character and the value counts as unreadable, which gives the lower limit.
    store.WriteString(kDesktopKey, "ScreenSaveTimeOut", QString(255, u'9'));
    EXPECT_EQ(GetScreenSaveTimeOutMinutes(), 9999);
    store.WriteString(kDesktopKey, "ScreenSaveTimeOut", QString(256, u'9'));
    EXPECT_EQ(GetScreenSaveTimeOutMinutes(), 1) << "too long to be read";
    store.WriteDword(kDesktopKey, "ScreenSaveTimeOut", 600);
    EXPECT_EQ(GetScreenSaveTimeOutMinutes(), 1) << "a number value is not a text";
    SetCurrentScreensaverControl(previous);
}

// A new user has no idle time stored: the session's own (the X server's
// screensaver time-out) is what blanks the screen, so that is the idle time,
// in whole minutes as a stored one. A stored value, even a bad one, wins.
TEST_F(ScreensaverTest, WithoutAStoredTimeOutTheSessionsOwnCounts)
{
    // The server's seconds go through the same rounding and limits as stored ones: 150 gives 2, 30
    // gives 1, and 32767 * 20 = 655340 seconds are 10922 minutes, cut to 9999. A server value of 0
    // ends at the lower limit, just like having no display.
    const struct
    {
        const char* name;
        std::optional<int> serverSeconds;  // none: no display
        std::optional<const char*> stored; // none: no ScreenSaveTimeOut value
        // Makes the desktop key exist without a time-out in it, since a missing key and a missing
        // value must both fall back to the session.
        bool otherDesktopValues;
        int minutes;
    } cases[] = {
        {"fresh user, server blanks after 600 s", 600, std::nullopt, false, 10},
        {"desktop key without the value", 600, std::nullopt, true, 10},
        {"server time-out not whole minutes", 150, std::nullopt, false, 2},
        {"server time-out under a minute", 30, std::nullopt, false, 1},
        {"server time-out above the page's range", 32767 * 20, std::nullopt, false, 9999},
        {"server's screensaver switched off", 0, std::nullopt, false, 1},
        {"no display", std::nullopt, std::nullopt, false, 1},
        {"stored value wins", 600, "300", false, 5},
        {"stored bad value wins", 600, "abc", false, 1},
        {"stored value wins without a display", std::nullopt, "1200", false, 20},
    };
    const auto control = std::make_shared<FakeScreensaverControl>();
    const std::shared_ptr<IScreensaverControl> previous = SetCurrentScreensaverControl(control);
    RegistryStore store(RegistryHive::CurrentUser);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without the key, so a time-out stored by an earlier case cannot hide
        // the server's value.
        store.DeleteKey(kDesktopKey);
        control->SetServerTimeoutSeconds(c.serverSeconds);
        if (c.otherDesktopValues) {
            ASSERT_TRUE(store.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
        }
        if (c.stored) {
            ASSERT_TRUE(store.WriteString(kDesktopKey, "ScreenSaveTimeOut", *c.stored));
        }
        EXPECT_EQ(GetScreenSaveTimeOutMinutes(), c.minutes);
        // Reading stores nothing.
        EXPECT_EQ(store.ReadString(kDesktopKey, "ScreenSaveTimeOut").has_value(), c.stored.has_value());
    }
    SetCurrentScreensaverControl(previous);
}

TEST_F(ScreensaverTest, TimeOutIsStoredInSecondsWithinLimits)
{
    // The minutes are held between 1 and 9999 and stored as seconds, so 9999 gives 599940. INT_MAX
    // and INT_MIN are included because multiplying them by 60 would overflow an int; the limits
    // have to be applied first.
    const struct
    {
        int minutes;
        const char* stored;
    } cases[] = {{0, "60"},         {1, "60"},           {10, "600"}, {9999, "599940"},
                 {10000, "599940"}, {INT_MAX, "599940"}, {-5, "60"},  {INT_MIN, "60"}};
    RegistryStore store(RegistryHive::CurrentUser);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        SetScreenSaveTimeOutMinutes(c.minutes);
        // The value is read back as text, the form the reader of the idle time accepts. If none
        // was stored, "missing" appears in the failure message.
        EXPECT_EQ(store.ReadString(kDesktopKey, "ScreenSaveTimeOut").value_or("missing"), QString(c.stored));
    }
}

// ------------------------------------------------------------ starter

class ScreensaverStarterTest : public ScreensaverTest
{
  protected:
    // The running program is placed in a folder of its own, outside the Windows and system
    // folders, so the enumeration does not come across it by itself.
    void SetUp() override
    {
        ScreensaverTest::SetUp();
        ownProgram = MakeScript(env.Root() + "/install", "Orvela.scr");
    }

    // Brings the manager into Own mode, in which a start picks from the active list. The file made
    // here is a separate one from ownProgram, and the enumeration leaves it out, so it never adds
    // a candidate.
    void MakeOwnTheSystemScreensaver()
    {
        const QString own = MakeScript(env.WindowsDir(), "Orvela.scr");
        SetSystemScreensaverPath(own);
        ASSERT_EQ(GetScreensaverMode(), ScreensaverModeOwn);
    }

    // Saves a list under the given name that disables exactly these paths. Calling it again with
    // the same name replaces the earlier list.
    void Disable(const QString& listName, const QStringList& paths)
    {
        CScreensaverThemeList list(GetDataFolder());
        for (const QString& p : paths)
            list.AddPath({p, {}, false});
        ASSERT_TRUE(list.Save(listName));
    }

    // Runs one complete start with the fixture's fakes. Calls, draws and messages pile up over
    // several starts in one test, so the expected counts are totals.
    void Start(IRandomSource* random = nullptr)
    {
        ScreensaverStarterServices services;
        services.random = random ? random : &sequence;
        services.processStarter = &starter;
        services.showInformation = [this](const QString& text) { messages << text; };
        services.ownProgramPath = ownProgram;
        screensavers.StartScreensaver(services);
        // The start includes the wait for the screensaver, so once it returns, both the manager's
        // flag and the global one must be down again, whether or not anything was launched.
        EXPECT_FALSE(screensavers.IsStartUnderWay());
        EXPECT_FALSE(IsScreensaverStartUnderWay());
    }

    QString ownProgram;
    FakeProcessStarter starter;
    // Two numbers are what one start in Own mode draws. Tests that must not draw at all check that
    // the count stays at 0.
    CSequenceRandomSource sequence{{0, 0}};
    QStringList messages;
};

TEST_F(ScreensaverStarterTest, OwnModePicksAtRandomAmongTheActiveOnesOfTheActiveList)
{
    MakeOwnTheSystemScreensaver();
    const QString a = MakeScript(env.WindowsDir(), "a.scr");
    const QString b = MakeScript(env.WindowsDir(), "b.scr");
    const QString c = MakeScript(env.SystemDir(), "c.scr");
    Disable("Evening", {b});
    // The list was saved as "Evening"; the other spelling checks that the active list is found
    // regardless of case.
    screensavers.SetActiveThemeListName("evening");

    // The first number is thrown away; the second, modulo the number of
    // active screensavers (a, c in name order), picks.
    const struct
    {
        int first;
        int second;
        QString expected;
    } cases[] = {{32767, 0, a}, {0, 1, c}, {5, 2, a}, {5, 32767, c}};
    // With a and c active, 2 % 2 = 0 picks a and 32767 % 2 = 1 picks c. The first number changes
    // between the cases without any influence on the choice.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.second);
        FakeProcessStarter fresh;
        CSequenceRandomSource random({k.first, k.second});
        ScreensaverStarterServices services{&random, &fresh, {}, ownProgram};
        screensavers.StartScreensaver(services);
        ASSERT_EQ(fresh.Calls().size(), 1);
        EXPECT_EQ(fresh.Calls()[0].program, k.expected);
        // The command line carries the path in quotes, while the program is given bare and the
        // arguments hold only the switch.
        EXPECT_EQ(fresh.Calls()[0].commandLine, "\"" + k.expected + "\" /s");
        EXPECT_EQ(fresh.Calls()[0].arguments, QStringList({"/s"}));
        EXPECT_EQ(fresh.Waited().size(), 1);
        EXPECT_EQ(random.DrawCount(), 2);
        EXPECT_FALSE(screensavers.IsStartUnderWay());
    }
}

TEST_F(ScreensaverStarterTest, OwnModeWithNothingActiveStartsAndShowsNothing)
{
    MakeOwnTheSystemScreensaver();
    // The file that selects Own mode is the only .scr file present and is not listed, so there is
    // nothing to choose from.
    Start(); // no screensaver installed at all
    const QString a = MakeScript(env.WindowsDir(), "a.scr");
    const QString b = MakeScript(env.SystemDir(), "b.scr");
    // No list was made active in this test, so the default list is the one that applies.
    Disable("Orvela", {a, b});
    Start();
    EXPECT_TRUE(starter.Calls().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // With no candidates the start has to end before the random source is used; a modulo by 0
    // would be undefined.
    EXPECT_EQ(sequence.DrawCount(), 0);
}

TEST_F(ScreensaverStarterTest, OwnModeWithOneActiveAlwaysStartsThatOne)
{
    MakeOwnTheSystemScreensaver();
    MakeScript(env.WindowsDir(), "a.scr");
    const QString b = MakeScript(env.WindowsDir(), "b.scr");
    Disable("Orvela", {env.WindowsDir() + "/a.scr"});
    // With one candidate the choice is a number modulo 1, which is 0 whatever is drawn.
    for (int second : {0, 1, 7, 32767}) {
        CSequenceRandomSource random({3, second});
        Start(&random);
    }
    ASSERT_EQ(starter.Calls().size(), 4);
    for (const auto& call : starter.Calls())
        EXPECT_EQ(call.program, b);
}

TEST_F(ScreensaverStarterTest, OtherModeStartsTheSystemScreensaverWithItsWholePath)
{
    // Both the folder and the file have a blank in their names, so a path that is cut at a blank
    // or left without quotes is noticed.
    const QString saver = MakeScript(env.Root() + "/My Savers", "Deep Space.scr");
    SetSystemScreensaverPath(saver);
    ASSERT_EQ(GetScreensaverMode(), ScreensaverModeOther);
    Start();
    ASSERT_EQ(starter.Calls().size(), 1);
    EXPECT_EQ(starter.Calls()[0].program, saver);
    EXPECT_EQ(starter.Calls()[0].commandLine, "\"" + saver + "\" /s");
    EXPECT_EQ(starter.Calls()[0].arguments, QStringList({"/s"}));
    EXPECT_EQ(starter.Waited().size(), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(sequence.DrawCount(), 0);
}

TEST_F(ScreensaverStarterTest, NoSystemScreensaverShowsTheMessage)
{
    Start(); // nothing stored
    // The value is written straight into the registry, so that it can name a file that does not
    // exist.
    RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "SCRNSAVE.EXE", env.Root() + "/deleted.scr");
    Start(); // names a file that is gone
    EXPECT_TRUE(starter.Calls().isEmpty());
    // One message for each start: a stored path whose file is gone is treated like no screensaver
    // at all.
    EXPECT_EQ(messages, QStringList({"No screensaver", "No screensaver"}));
}

TEST_F(ScreensaverStarterTest, NeverStartsTheRunningProgramItself)
{
    // By its own path, through a symbolic link, and through a hard link, in
    // Other mode; and as the only active screensaver of Own mode.
    const QString symlink = env.WindowsDir() + "/saver.scr";
    ASSERT_TRUE(QFile::link(ownProgram, symlink));
    // A hard link has a path of its own and no target to resolve, so comparing resolved paths
    // would not recognise it; the files themselves have to be compared.
    const QString hardlink = env.Root() + "/hard.scr";
    ASSERT_TRUE(QProcess::execute("ln", {ownProgram, hardlink}) == 0);
    for (const QString& path : {ownProgram, symlink, hardlink}) {
        SCOPED_TRACE(path.toStdString());
        SetSystemScreensaverPath(path);
        // Makes sure the path was really stored. Otherwise the start would have nothing to refuse
        // and the case would prove little.
        ASSERT_FALSE(GetSystemScreensaverPath().isEmpty());
        Start();
    }
    // In Own mode the symbolic link, which lies in the Windows folder, is the one candidate. The
    // refusal therefore has to apply to a picked screensaver as well, and it shows no message.
    MakeOwnTheSystemScreensaver();
    Start();
    EXPECT_TRUE(starter.Calls().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ScreensaverStarterTest, AStartUnderWayIsNotStartedAgain)
{
    // A process starter that asks for a second start while the first one runs
    // and looks at the flags while it waits.
    class ReentrantStarter : public FakeProcessStarter
    {
      public:
        ProcessId Start(const QString& program, const QString& commandLine) override
        {
            flagWhileStarting = manager->IsStartUnderWay();
            // The second start is given this same starter. Were it let through, it would come back
            // here and the number of recorded calls would rise above one.
            manager->StartScreensaver(ScreensaverStarterServices{random, this, {}, own});
            return FakeProcessStarter::Start(program, commandLine);
        }
        ProcessWait Wait(ProcessId id, int timeoutMs) override
        {
            flagWhileWaiting = manager->IsStartUnderWay() && IsScreensaverStartUnderWay();
            // While the flag is up nothing at all happens.
            manager->StartScreensaver(ScreensaverStarterServices{random, other, {}, own});
            return FakeProcessStarter::Wait(id, timeoutMs);
        }
        CScreensaverManager* manager = nullptr;
        FakeProcessStarter* other = nullptr;
        IRandomSource* random = nullptr;
        QString own;
        bool flagWhileStarting = false;
        bool flagWhileWaiting = false;
    } reentrant;
    reentrant.manager = &screensavers;
    reentrant.other = &starter;
    reentrant.random = &sequence;
    reentrant.own = ownProgram;

    SetSystemScreensaverPath(MakeScript(env.WindowsDir(), "a.scr"));
    screensavers.StartScreensaver(ScreensaverStarterServices{&sequence, &reentrant, {}, ownProgram});
    EXPECT_EQ(reentrant.Calls().size(), 1);
    // The flag has to be up before the process is launched, not only while it runs; otherwise the
    // nested start above would find the way open.
    EXPECT_TRUE(reentrant.flagWhileStarting);
    EXPECT_TRUE(reentrant.flagWhileWaiting);
    EXPECT_FALSE(screensavers.IsStartUnderWay());
    EXPECT_TRUE(starter.Calls().isEmpty());
}

TEST_F(ScreensaverStarterTest, AStartThatFailsWaitsForNothing)
{
    SetSystemScreensaverPath(MakeScript(env.WindowsDir(), "a.scr"));
    starter.SetStartSucceeds(false);
    Start();
    // The attempt is recorded even though it fails. There is no process to wait for, and the
    // message is kept for a missing screensaver, so none appears here.
    EXPECT_EQ(starter.Calls().size(), 1);
    EXPECT_TRUE(starter.Waited().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ScreensaverStarterTest, TheStartUsesTheTextsOfItsBeginning)
{
    // The active list is switched while the screensaver runs: the start in
    // progress is not affected, the next one uses the new list.
    MakeOwnTheSystemScreensaver();
    const QString a = MakeScript(env.WindowsDir(), "a.scr");
    const QString b = MakeScript(env.WindowsDir(), "b.scr");
    Disable("OnlyA", {b});
    Disable("OnlyB", {a});
    screensavers.SetActiveThemeListName("OnlyA");

    class SwitchingStarter : public FakeProcessStarter
    {
      public:
        ProcessWait Wait(ProcessId id, int timeoutMs) override
        {
            // The wait comes after the program was chosen and launched, so the switch falls in the
            // middle of the first start.
            manager->SetActiveThemeListName("OnlyB");
            return FakeProcessStarter::Wait(id, timeoutMs);
        }
        CScreensaverManager* manager = nullptr;
    } switching;
    switching.manager = &screensavers;
    CSequenceRandomSource random({0, 0});
    screensavers.StartScreensaver({&random, &switching, {}, ownProgram});
    screensavers.StartScreensaver({&random, &switching, {}, ownProgram});
    ASSERT_EQ(switching.Calls().size(), 2);
    // The first start read OnlyA, where b is disabled, and launched a. The second begins after the
    // switch, reads OnlyB and launches b.
    EXPECT_EQ(switching.Calls()[0].program, a);
    EXPECT_EQ(switching.Calls()[1].program, b);
}

} // namespace
