// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdio>

#include <algorithm>

#include <QDir>
#include <QFile>

#include "engine/settings/ProductFolders.h"
#include "engine/themelists/ThemeListNames.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "tests/support/TestEnv.h"

namespace {

// What a list file holds on disk: the mark FF FE and the text in UTF-16LE.
QByteArray Utf16File(const QString& text)
{
    // The length is passed explicitly, so the array holds exactly the two mark bytes.
    QByteArray bytes("\xFF\xFE", 2);
    // Each QChar is one UTF-16 unit, written low byte first: '<' (U+003C) becomes 3C 00. A
    // character beyond U+FFFF is two QChars in the string and so comes out as its surrogate pair,
    // four bytes.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Reads a file raw, with no text mode, so the \r\n pairs and the mark stay visible to a
// comparison. A file that cannot be opened gives a marker text. That cannot equal a Utf16File
// result, which starts with FF FE, and it differs from an existing empty file, which gives an
// empty array.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Google Test builds a new fixture for each test, so each one starts with its own TestEnv and no
// lists from the test before. WriteListFile names its target below the environment's home folder
// while ListFile goes through DataHome(); both have to lead to the same folder, or a test would
// write in one place and load from another.
class EngineWallpaperThemeListTest : public ::testing::Test
{
  protected:
    // The folder is spelled out here rather than asked of the product code, so a changed location
    // there makes these tests fail instead of moving along with it.
    QString ListsFolder() const { return env.DataHome() + "/Kestrune/Orvela/Wallpaper Theme Lists"; }
    QString ListFile(const QString& list, const QString& file) const { return ListsFolder() + "/" + list + "/" + file; }
    // Puts a list file in place as 8-bit text (what a hand-edited file holds).
    void WriteListFile(const QString& list, const QString& file, const QString& text)
    {
        // The two-argument arg() fills both places in one pass, so a list name that itself
        // contains "%2" would not be filled again. The bytes are UTF-8 without a mark, which gives
        // the loaders a second encoding beside the UTF-16LE that the save methods write.
        env.WriteFile(QString("home/.local/share/Kestrune/Orvela/Wallpaper Theme Lists/%1/%2").arg(list, file),
                      text.toUtf8());
    }

    TestEnv env;
};

// Saves the three parts of one list, compares each file byte for byte, then loads them into a
// second object. The byte comparison fixes the format on disk; the load shows which entries
// survive it. Changing an indent, a line end or an element's order in the writer breaks the first
// half even if the loader still copes.
TEST_F(EngineWallpaperThemeListTest, SavedFilesAreByteExact)
{
    CWallpaperThemeList list;
    // The third path has a type that has no word in the file. It is still saved, but without a
    // Type element, and the load below drops it.
    list.paths = {CWallpaperPath(WallpaperPathTypeFolder, "/home/me/Pictures"),
                  CWallpaperPath(WallpaperPathTypeFile, "/home/me/a <b> & c.jpg"),
                  CWallpaperPath(7, "/home/me/unknown")};
    // An effect type without a name is saved differently from such a path: its Type element is
    // there but empty.
    list.effects = {CWallpaperEffect(WallpaperEffectPixelate, 40), CWallpaperEffect(WallpaperEffectWeave, 100),
                    CWallpaperEffect(99, 5)};
    list.lastWallpaperImagePath = "/home/me/Pictures/x.png";
    list.lastWallpaperImagePathIndex = 12;
    list.wallpaperCycle = WallpaperCycleDescending;

    // Each call writes its own file: Wallpapers.xml, Effects.xml and Parameters.xml. Nothing has
    // made the folder "Travel" yet, so the first save has to create it.
    ASSERT_TRUE(list.SavePaths("Travel"));
    ASSERT_TRUE(list.SaveEffects("Travel"));
    ASSERT_TRUE(list.SaveParameters("Travel"));

    // In the second path < and > are written as entities while & stays a bare character. The load
    // at the end must turn this text back into the same path, so escaping and reading have to
    // change together.
    EXPECT_EQ(ReadBytes(ListFile("Travel", "Wallpapers.xml")),
              Utf16File("<?xml version=\"1.0\"?>\r\n"
                        "<Wallpapers>\r\n"
                        "\t<WallpaperPath>\r\n"
                        "\t\t<Type>Folder</Type>\r\n"
                        "\t\t<DiskPath>/home/me/Pictures</DiskPath>\r\n"
                        "\t</WallpaperPath>\r\n"
                        "\t<WallpaperPath>\r\n"
                        "\t\t<Type>File</Type>\r\n"
                        "\t\t<DiskPath>/home/me/a &lt;b&gt; & c.jpg</DiskPath>\r\n"
                        "\t</WallpaperPath>\r\n"
                        "\t<WallpaperPath>\r\n"
                        "\t\t<DiskPath>/home/me/unknown</DiskPath>\r\n"
                        "\t</WallpaperPath>\r\n"
                        "</Wallpapers>\r\n"));
    EXPECT_EQ(ReadBytes(ListFile("Travel", "Effects.xml")), Utf16File("<?xml version=\"1.0\"?>\r\n"
                                                                      "<Effects>\r\n"
                                                                      "\t<Effect>\r\n"
                                                                      "\t\t<Type>Pixelate</Type>\r\n"
                                                                      "\t\t<Probability>40</Probability>\r\n"
                                                                      "\t</Effect>\r\n"
                                                                      "\t<Effect>\r\n"
                                                                      "\t\t<Type>Weave</Type>\r\n"
                                                                      "\t\t<Probability>100</Probability>\r\n"
                                                                      "\t</Effect>\r\n"
                                                                      "\t<Effect>\r\n"
                                                                      "\t\t<Type></Type>\r\n"
                                                                      "\t\t<Probability>5</Probability>\r\n"
                                                                      "\t</Effect>\r\n"
                                                                      "</Effects>\r\n"));
    // The cycle is stored as a word and the index as a plain decimal number.
    EXPECT_EQ(ReadBytes(ListFile("Travel", "Parameters.xml")),
              Utf16File("<?xml version=\"1.0\"?>\r\n"
                        "<Parameters>\r\n"
                        "\t<LastWallpaperImagePath>/home/me/Pictures/x.png</LastWallpaperImagePath>\r\n"
                        "\t<LastWallpaperImagePathIndex>12</LastWallpaperImagePathIndex>\r\n"
                        "\t<WallpaperCycle>Descending</WallpaperCycle>\r\n"
                        "</Parameters>\r\n"));

    // Read back: the entry without a type and the unknown effect are gone.
    CWallpaperThemeList loaded;
    loaded.LoadPaths("Travel");
    loaded.LoadEffects("Travel");
    loaded.LoadParameters("Travel");
    // Three paths were saved and two come back. ASSERT stops the test here on a wrong count, so
    // the indexing below cannot run past the end of the list.
    ASSERT_EQ(loaded.paths.size(), 2);
    EXPECT_EQ(loaded.paths[0].type, WallpaperPathTypeFolder);
    EXPECT_EQ(loaded.paths[0].diskPath, "/home/me/Pictures");
    EXPECT_EQ(loaded.paths[1].type, WallpaperPathTypeFile);
    EXPECT_EQ(loaded.paths[1].diskPath, "/home/me/a <b> & c.jpg");
    ASSERT_EQ(loaded.effects.size(), 2);
    EXPECT_EQ(loaded.effects[0].type, WallpaperEffectPixelate);
    EXPECT_EQ(loaded.effects[0].probability, 40);
    EXPECT_EQ(loaded.effects[1].type, WallpaperEffectWeave);
    EXPECT_EQ(loaded.GetLastWallpaperImagePath(), "/home/me/Pictures/x.png");
    EXPECT_EQ(loaded.lastWallpaperImagePathIndex, 12);
    EXPECT_EQ(loaded.wallpaperCycle, WallpaperCycleDescending);
}

TEST_F(EngineWallpaperThemeListTest, EmptyListsAndUnknownCycleAreWrittenAsTheFileFormatSays)
{
    CWallpaperThemeList list;
    // No cycle word belongs to 5, so the expected Parameters.xml has no WallpaperCycle element at
    // all. The empty image path, in contrast, is still written as an empty element.
    list.wallpaperCycle = 5;
    ASSERT_TRUE(list.SavePaths("Empty"));
    ASSERT_TRUE(list.SaveEffects("Empty"));
    ASSERT_TRUE(list.SaveParameters("Empty"));
    // A list without entries puts the opening and closing tag on one line, with no line break
    // between them.
    EXPECT_EQ(ReadBytes(ListFile("Empty", "Wallpapers.xml")),
              Utf16File("<?xml version=\"1.0\"?>\r\n<Wallpapers></Wallpapers>\r\n"));
    EXPECT_EQ(ReadBytes(ListFile("Empty", "Effects.xml")),
              Utf16File("<?xml version=\"1.0\"?>\r\n<Effects></Effects>\r\n"));
    EXPECT_EQ(ReadBytes(ListFile("Empty", "Parameters.xml")),
              Utf16File("<?xml version=\"1.0\"?>\r\n"
                        "<Parameters>\r\n"
                        "\t<LastWallpaperImagePath></LastWallpaperImagePath>\r\n"
                        "\t<LastWallpaperImagePathIndex>0</LastWallpaperImagePathIndex>\r\n"
                        "</Parameters>\r\n"));
}

TEST_F(EngineWallpaperThemeListTest, PathLoaderTolerance)
{
    // The root element's name does not matter, but the record's does: <Unknown> is skipped with
    // its contents. A Type must match in case, so "folder" loses its record, as does a missing
    // Type. In the last record the order of elements is free, the later DiskPath replaces
    // "/first", and the unknown word "nonsense" leaves the File read earlier in force.
    WriteListFile("Mixed", "Wallpapers.xml",
                  "<?xml version=\"1.0\"?>\r\n<Whatever>\r\n"
                  "<WallpaperPath><Type>folder</Type><DiskPath>/lower/case/type</DiskPath></WallpaperPath>\r\n"
                  "<WallpaperPath><Type>Folder</Type><DiskPath>/pics/trailing///</DiskPath></WallpaperPath>\r\n"
                  "<WallpaperPath><Type>Folder</Type><DiskPath>/</DiskPath></WallpaperPath>\r\n"
                  "<WallpaperPath><Type>File</Type><DiskPath>/pics/Same.jpg</DiskPath></WallpaperPath>\r\n"
                  "<WallpaperPath><Type>File</Type><DiskPath>/PICS/same.JPG</DiskPath></WallpaperPath>\r\n"
                  "<WallpaperPath><DiskPath>/no/type</DiskPath></WallpaperPath>\r\n"
                  "<Unknown><Type>File</Type><DiskPath>/skipped</DiskPath></Unknown>\r\n"
                  "<WallpaperPath><DiskPath>/first</DiskPath><Type>File</Type><Extra>x</Extra>"
                  "<DiskPath>/later/wins</DiskPath><Type>nonsense</Type></WallpaperPath>\r\n"
                  "</Whatever>\r\n");
    CWallpaperThemeList list;
    // An entry is in the list before the load, to show that LoadPaths adds to what is there
    // instead of clearing it.
    list.paths = {CWallpaperPath(WallpaperPathTypeFile, "/already/there.png")};
    EXPECT_TRUE(list.LoadPaths("Mixed"));

    // Five of the eight records remain, behind the entry that was there already. Trailing slashes
    // are cut, so "/pics/trailing///" becomes "/pics/trailing", but the root "/" keeps its one
    // slash and does not become empty.
    const std::pair<int, const char*> expected[] = {
        {WallpaperPathTypeFile, "/already/there.png"},
        {WallpaperPathTypeFolder, "/pics/trailing"},
        {WallpaperPathTypeFolder, "/"},
        {WallpaperPathTypeFile, "/pics/Same.jpg"},
        {WallpaperPathTypeFile, "/PICS/same.JPG"}, // another file on Linux
        {WallpaperPathTypeFile, "/later/wins"},
    };
    // The count comes first because the loop indexes both sequences by the same i.
    ASSERT_EQ(list.paths.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(list.paths[i].type, expected[i].first);
        EXPECT_EQ(list.paths[i].diskPath, expected[i].second);
    }
}

TEST_F(EngineWallpaperThemeListTest, EffectAndParameterLoaderTolerance)
{
    // Four of the six effects load. "Pixalization" is a display name, not the stored one, and
    // "blur" differs in case, so both records are dropped. The last record shows that Probability
    // may precede Type and that digits are read up to the first other character: "12x" gives 12.
    WriteListFile("Fx", "Effects.xml",
                  "<Effects>"
                  "<Effect><Type>Pixelate</Type><Probability>30</Probability></Effect>"
                  "<Effect><Type>Pixalization</Type><Probability>30</Probability></Effect>"
                  "<Effect><Type>blur</Type></Effect>"
                  "<Effect><Type>Blur</Type></Effect>"
                  "<Effect><Type>Blur</Type><Probability>none</Probability></Effect>"
                  "<Effect><Probability>12x</Probability><Type>Rotate RGB 2</Type></Effect>"
                  "</Effects>");
    // The index is read like a probability, from its leading digits: "7 pictures" gives 7.
    WriteListFile("Fx", "Parameters.xml",
                  "<Parameters><LastWallpaperImagePath>/a/b.png</LastWallpaperImagePath>"
                  "<LastWallpaperImagePathIndex>7 pictures</LastWallpaperImagePathIndex>"
                  "<WallpaperCycle>ascending</WallpaperCycle></Parameters>");

    CWallpaperThemeList list;
    list.LoadEffects("Fx");
    const std::pair<int, int> expected[] = {
        {WallpaperEffectPixelate, 30},
        {WallpaperEffectBlur, 100}, // no probability: always
        {WallpaperEffectBlur, 0},   // no digits: never
        {WallpaperEffectRotateRGB2, 12},
    };
    ASSERT_EQ(list.effects.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.effects[i].type, expected[i].first);
        EXPECT_EQ(list.effects[i].probability, expected[i].second);
    }

    // Descending differs from the cycle a new object starts with, so the check below can tell
    // "left as it was" from "reset to the default".
    list.wallpaperCycle = WallpaperCycleDescending;
    list.LoadParameters("Fx");
    EXPECT_EQ(list.lastWallpaperImagePath, "/a/b.png");
    EXPECT_EQ(list.lastWallpaperImagePathIndex, 7);
    EXPECT_EQ(list.wallpaperCycle, WallpaperCycleDescending); // "ascending" is no word

    // A file without the cycle leaves it as it was; a missing file changes nothing.
    WriteListFile("Fx", "Parameters.xml", "<Parameters><WallpaperCycle>Ascending</WallpaperCycle></Parameters>");
    // A new object is needed here: the rewritten file holds no image path, and the earlier object
    // would still carry "/a/b.png" from its first load.
    CWallpaperThemeList fresh;
    fresh.LoadParameters("Fx");
    EXPECT_EQ(fresh.wallpaperCycle, WallpaperCycleAscending);
    EXPECT_EQ(fresh.lastWallpaperImagePath, "");
    CWallpaperThemeList missing;
    // The loaders return true for a list that does not exist, so a caller cannot tell a missing
    // file from an empty one by the result. The last check also shows the cycle a new object
    // starts with: Random.
    EXPECT_TRUE(missing.LoadPaths("Nowhere"));
    EXPECT_TRUE(missing.LoadEffects("Nowhere"));
    EXPECT_TRUE(missing.LoadParameters("Nowhere"));
    EXPECT_TRUE(missing.paths.isEmpty());
    EXPECT_EQ(missing.wallpaperCycle, WallpaperCycleRandom);
}

TEST_F(EngineWallpaperThemeListTest, EffectVocabulary)
{
    // An effect has two names: the stored one goes into the file and leads back to the type, the
    // display one is for showing. For this effect they differ, and the lookup below accepts just
    // the stored one, in its exact case.
    EXPECT_EQ(GetEffectStoredName(WallpaperEffectPixelate), "Pixelate");
    EXPECT_EQ(GetEffectDisplayName(WallpaperEffectPixelate), "Pixalization");
    EXPECT_EQ(GetEffectTypeFromName("Pixelate"), WallpaperEffectPixelate);
    EXPECT_EQ(GetEffectTypeFromName("Pixalization"), 0);
    EXPECT_EQ(GetEffectTypeFromName("rotate RGB 1"), 0);
    EXPECT_EQ(GetEffectTypeFromName("Rotate RGB 1"), WallpaperEffectRotateRGB1);
    // The values on both sides of the valid range 1 to 13, and a negative one. 0 is also what
    // GetEffectTypeFromName returns for an unknown name, so it must not have a name of its own.
    for (int type : {0, 14, -1}) {
        EXPECT_EQ(GetEffectStoredName(type), "");
        EXPECT_EQ(GetEffectDisplayName(type), "");
    }
    // The round trip holds only if every stored name is non-empty and unique: two types sharing a
    // name would both lead back to one of them.
    for (int type = 1; type <= 13; ++type)
        EXPECT_EQ(GetEffectTypeFromName(GetEffectStoredName(type)), type);
}

TEST_F(EngineWallpaperThemeListTest, EditingThePaths)
{
    CWallpaperThemeList list;
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFolder, "/pics/A")));
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/b.jpg")));
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/c.jpg")));
    EXPECT_FALSE(list.AddPath(CWallpaperPath(WallpaperPathTypeFolder, "/pics/A")));

    struct Move
    {
        int index;
        int direction;
        bool result;
    };
    // The first entry cannot go up, the last (index 2) cannot go down, and -1 and 3 lie outside
    // the list. The last two rows use the middle index 1, where a step either way would fit, so
    // the refusal comes from the direction: 1 and -1 are accepted, 2 and 0 are not.
    const Move refused[] = {{0, -1, false}, {2, 1, false}, {-1, 1, false},
                            {3, -1, false}, {1, 2, false}, {1, 0, false}};
    for (const Move& m : refused) {
        SCOPED_TRACE(std::to_string(m.index) + "," + std::to_string(m.direction));
        EXPECT_EQ(list.MovePath(m.index, m.direction), m.result);
    }
    EXPECT_EQ(list.paths[0].diskPath, "/pics/A");
    // From A, b, c this swap gives b, A, c; the move down that follows gives b, c, A. The checks
    // between depend on this order, so a changed step shifts the indexes after it.
    EXPECT_TRUE(list.MovePath(1, -1));
    EXPECT_EQ(list.paths[0].diskPath, "/pics/b.jpg");
    EXPECT_EQ(list.paths[1].diskPath, "/pics/A");
    EXPECT_TRUE(list.MovePath(1, 1));
    EXPECT_EQ(list.paths[2].diskPath, "/pics/A");

    // Removal compares by exact path, as adding does; the type plays no part, since just the path
    // is passed.
    EXPECT_FALSE(list.RemovePath("/pics/a")); // another path
    EXPECT_TRUE(list.RemovePath("/pics/A"));
    EXPECT_FALSE(list.RemovePath("/pics/A"));
    EXPECT_EQ(list.paths.size(), 2);
    // A path removed can be added again.
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFolder, "/pics/A")));
}

TEST_F(EngineWallpaperThemeListTest, PathsDifferingOnlyInCaseAreTwoFilesAndBothSurviveTheRoundTrip)
{
    // AddPath and LoadPaths both drop duplicates, so both must compare with case. Were one of them
    // to ignore it, red.png would be refused here or lost in the reload.
    CWallpaperThemeList list;
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/RED.PNG")));
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/red.png")));
    EXPECT_FALSE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/red.png")));
    ASSERT_TRUE(list.SavePaths("Case"));

    CWallpaperThemeList loaded;
    ASSERT_TRUE(loaded.LoadPaths("Case"));
    ASSERT_EQ(loaded.paths.size(), 2);
    EXPECT_EQ(loaded.paths[0].diskPath, "/pics/RED.PNG");
    EXPECT_EQ(loaded.paths[1].diskPath, "/pics/red.png");
}

TEST_F(EngineWallpaperThemeListTest, FiftyThousandEntriesLoadInOrderWithDuplicatesDropped)
{
    // The file a user's large list makes, with every tenth path repeated.
    constexpr int Count = 50000;
    QString text = "<?xml version=\"1.0\"?>\r\n<Wallpapers>\r\n";
    for (int i = 0; i < Count; ++i) {
        // The first number spreads the images over 97 folders and the second makes each path
        // unique. For i = 4999 the path is /pics/52/img4999.jpg, as 4999 is 51 times 97 plus 52.
        const QString record = QString("<WallpaperPath><Type>File</Type><DiskPath>/pics/%1/img%2.jpg</DiskPath>"
                                       "</WallpaperPath>\r\n")
                                   .arg(i % 97)
                                   .arg(i);
        text += record;
        // The copy directly follows its original: 5000 more records, 55000 in all. With the second
        // of each pair dropped, entry i sits at index i again, which the checks below rely on.
        if (i % 10 == 0)
            text += record;
    }
    text += "</Wallpapers>\r\n";
    WriteListFile("Large", "Wallpapers.xml", text);

    CWallpaperThemeList list;
    ASSERT_TRUE(list.LoadPaths("Large"));
    ASSERT_EQ(list.paths.size(), Count);
    // Samples the order at 11 places, from 0 to 49990, instead of checking all the entries.
    for (int i = 0; i < Count; i += 4999)
        EXPECT_EQ(list.paths[i].diskPath, QString("/pics/%1/img%2.jpg").arg(i % 97).arg(i));
    // Adding keeps to exact paths at this size too.
    EXPECT_FALSE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/5/img5.jpg")));
    // The new path differs in case alone, so it is added and the count rises to 50001. The removal
    // that follows takes out the original and brings it back to 50000.
    EXPECT_TRUE(list.AddPath(CWallpaperPath(WallpaperPathTypeFile, "/pics/5/IMG5.jpg")));
    EXPECT_TRUE(list.RemovePath("/pics/5/img5.jpg"));
    EXPECT_EQ(list.paths.size(), Count);
}

TEST_F(EngineWallpaperThemeListTest, ListFilesThatCannotBeListsAreNotRead)
{
    // A list folder whose Wallpapers.xml is a FIFO: reading it must not wait
    // for a writer that never comes.
    ASSERT_TRUE(CreateWallpaperThemeList("Pipe"));
    // The list folder has to exist first, as mkfifo makes no parent folders. The name goes through
    // encodeName because the call takes the file system's bytes, not a QString.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ListFile("Pipe", "Wallpapers.xml")).constData(), 0600), 0);
    CWallpaperThemeList list;
    // Load still succeeds and the pipe counts as holding no paths. A plain blocking open for
    // reading would hang the test at this line instead of failing it.
    EXPECT_TRUE(list.Load("Pipe"));
    EXPECT_TRUE(list.paths.isEmpty());

    // A file above the cap is taken for damaged, whatever it holds.
    ASSERT_TRUE(CreateWallpaperThemeList("Huge"));
    {
        // The inner scope closes the file before the load, so what was written has left QFile's
        // buffer by then.
        QFile file(ListFile("Huge", "Wallpapers.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Wallpapers><WallpaperPath><Type>File</Type><DiskPath>/a.jpg</DiskPath></WallpaperPath>");
        // One byte above the cap is enough to be refused. The record written before it is complete
        // and would load from a small file, so the empty result comes from the size, not from the
        // content.
        ASSERT_TRUE(file.resize(ThemeListFileMaxBytes + 1)); // sparse: no disk space used
    }
    EXPECT_TRUE(list.LoadPaths("Huge"));
    EXPECT_TRUE(list.paths.isEmpty());
}

TEST_F(EngineWallpaperThemeListTest, ListNames)
{
    // The old entry shows that the function replaces the caller's list. The default "Orvela" is
    // named even though no folder has been made for it.
    QStringList names{"stale"};
    GetWallpaperThemeListNames(names);
    EXPECT_EQ(names, QStringList{"Orvela"});

    ASSERT_TRUE(CreateWallpaperThemeList("travel"));
    ASSERT_TRUE(CreateWallpaperThemeList("Animals"));
    // This folder is made without CreateWallpaperThemeList and holds no files. It is listed all
    // the same, so the names come from the folders on disk.
    ASSERT_TRUE(QDir().mkpath(ListsFolder() + "/zoo"));
    GetWallpaperThemeListNames(names);
    // Names are sorted without regard to case, and the default list goes last while it has no
    // folder. The extra parentheses keep the commas in the braces from being taken as separate
    // macro arguments.
    EXPECT_EQ(names, (QStringList{"Animals", "travel", "zoo", "Orvela"}));

    // The default list's folder in another case is not listed twice.
    ASSERT_TRUE(QDir().mkpath(ListsFolder() + "/ORVELA"));
    // Now the folder itself stands for the default list: it appears in its own spelling and in its
    // sorted place, and "Orvela" is no longer added at the end.
    GetWallpaperThemeListNames(names);
    EXPECT_EQ(names, (QStringList{"Animals", "ORVELA", "travel", "zoo"}));
}

TEST_F(EngineWallpaperThemeListTest, CreateRefusesUnsafeNamesAndCaseClashes)
{
    // The groups refused are blank names, the two dot names, names with a slash, names with a
    // control character, and the default list's name in any case.
    const char* refused[] = {"",     " ",    "\t",   ".",      "..",     "a/b",    "/",
                             "../x", "a\nb", "a\tb", "bell\a", "Orvela", "orvela", "ORVELA"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CreateWallpaperThemeList(QString::fromLatin1(name)));
    }
    // A false result alone would not show that nothing was made on the way. "a/b" could leave the
    // folder a behind, and "../x" would land one level up, beside the lists folder.
    EXPECT_FALSE(QFile::exists(env.DataHome() + "/Kestrune/Orvela/Wallpaper Theme Lists/a"));
    EXPECT_FALSE(QFile::exists(env.DataHome() + "/Kestrune/Orvela/x"));

    EXPECT_TRUE(CreateWallpaperThemeList("Travel"));
    EXPECT_TRUE(QFileInfo(ListsFolder() + "/Travel").isDir());
    EXPECT_FALSE(CreateWallpaperThemeList("Travel"));
    // On a case-sensitive file system TRAVEL could exist beside Travel, but list names are looked
    // up in any case, so two such folders would answer to one name.
    EXPECT_FALSE(CreateWallpaperThemeList("TRAVEL"));
    EXPECT_FALSE(QFile::exists(ListsFolder() + "/TRAVEL"));
    EXPECT_TRUE(CreateWallpaperThemeList("Trips . 2024 - été"));

    // A dot inside a name or a blank at its start is allowed; what is refused above is a name that
    // is all blank or is just "." or "..".
    EXPECT_TRUE(IsValidThemeListName("a.b"));
    EXPECT_TRUE(IsValidThemeListName(" leading blank"));
    EXPECT_FALSE(IsValidThemeListName(QString(QChar(0x85)))); // a control character above ASCII
}

TEST_F(EngineWallpaperThemeListTest, RenameMovesTheFilesAndNeverReplaces)
{
    CWallpaperThemeList list;
    list.AddPath(CWallpaperPath(WallpaperPathTypeFolder, "/pics"));
    ASSERT_TRUE(CreateWallpaperThemeList("Travel"));
    ASSERT_TRUE(list.SavePaths("Travel"));
    ASSERT_TRUE(CreateWallpaperThemeList("Holidays"));

    // All the refusals run before the first successful rename, so the check after them can show
    // that Travel still has its file.
    EXPECT_FALSE(RenameWallpaperThemeList("Travel", "holidays")); // another list in any case
    EXPECT_FALSE(RenameWallpaperThemeList("Travel", "Holidays"));
    EXPECT_FALSE(RenameWallpaperThemeList("Travel", "orvela"));
    EXPECT_FALSE(RenameWallpaperThemeList("Travel", ".."));
    EXPECT_FALSE(RenameWallpaperThemeList("Travel", "a/b"));
    EXPECT_FALSE(RenameWallpaperThemeList("Travel", ""));
    // The default list cannot be the source of a rename either, in any spelling, just as its name
    // cannot be the target.
    EXPECT_FALSE(RenameWallpaperThemeList("Orvela", "Mine"));
    EXPECT_FALSE(RenameWallpaperThemeList("ORVELA", "Mine"));
    EXPECT_FALSE(RenameWallpaperThemeList("Missing", "Mine"));
    EXPECT_TRUE(QFile::exists(ListFile("Travel", "Wallpapers.xml")));

    // The whole folder changes its name, so the saved paths are found under "Trips" and nothing
    // stays under "Travel".
    EXPECT_TRUE(RenameWallpaperThemeList("Travel", "Trips"));
    EXPECT_FALSE(QFile::exists(ListsFolder() + "/Travel"));
    CWallpaperThemeList moved;
    moved.LoadPaths("Trips");
    ASSERT_EQ(moved.paths.size(), 1);
    EXPECT_EQ(moved.paths[0].diskPath, "/pics");

    // A change of case alone is a rename of the same list.
    EXPECT_TRUE(RenameWallpaperThemeList("Trips", "TRIPS"));
    QStringList names;
    GetWallpaperThemeListNames(names);
    EXPECT_EQ(names, (QStringList{"Holidays", "TRIPS", "Orvela"}));

    // A list is found by its name in any case.
    CWallpaperThemeList again;
    // The folder on disk is now "TRIPS"; the load has to match it by ignoring case, as a path
    // built straight from "trips" would miss it where case counts.
    again.LoadPaths("trips");
    EXPECT_EQ(again.paths.size(), 1);
}

TEST_F(EngineWallpaperThemeListTest, DeleteNeverReachesTheFolderOfAllLists)
{
    ASSERT_TRUE(CreateWallpaperThemeList("Travel"));
    ASSERT_TRUE(CreateWallpaperThemeList("Keep"));
    CWallpaperThemeList list;
    // Saving gives the default list a real folder with a file in it. Without that, the refused
    // deletes below would have nothing to lose and would prove little.
    ASSERT_TRUE(list.SavePaths("Orvela"));

    // An empty name or "." joined to the lists folder leads to that folder itself, and "Keep/.."
    // leads back to it through an existing list. Deleting any of these recursively would take
    // every list along, which the three checks after the loop rule out.
    for (const char* name : {"", " ", ".", "..", "/", "Orvela", "orvela", "Missing", "Keep/.."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DeleteWallpaperThemeList(QString::fromLatin1(name)));
    }
    EXPECT_TRUE(QFile::exists(ListFile("Orvela", "Wallpapers.xml")));
    EXPECT_TRUE(QFileInfo(ListsFolder() + "/Keep").isDir());
    EXPECT_TRUE(QFileInfo(ListsFolder() + "/Travel").isDir());

    // Delete finds its list in any case too, and leaves the neighbouring list alone.
    EXPECT_TRUE(DeleteWallpaperThemeList("TRAVEL"));
    EXPECT_FALSE(QFile::exists(ListsFolder() + "/Travel"));
    EXPECT_TRUE(QFileInfo(ListsFolder() + "/Keep").isDir());
}

TEST_F(EngineWallpaperThemeListTest, SaveFailsWhereNoFolderCanBeMade)
{
    // A plain file where the folder of the lists belongs.
    env.WriteFile("home/.local/share/Kestrune/Orvela/Wallpaper Theme Lists", "not a folder");
    CWallpaperThemeList list;
    // With a plain file in the way no folder can be made below it, and each save has to report
    // that by returning false.
    EXPECT_FALSE(list.SavePaths("Travel"));
    EXPECT_FALSE(list.SaveEffects("Travel"));
    EXPECT_FALSE(list.SaveParameters("Travel"));
    EXPECT_FALSE(list.SavePaths(".."));
    EXPECT_FALSE(CreateWallpaperThemeList("Travel"));
}

} // namespace

namespace {

// The names in a folder as the file system holds them.
QList<QByteArray> RawNames(const QString& folder)
{
    // Reads with readdir instead of QDir, so the names arrive as bytes and are not decoded. A
    // folder that cannot be opened gives an empty list.
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (dirent* entry = ::readdir(dir)) {
            // The QByteArray takes a copy, as the next readdir call may overwrite the entry.
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    // readdir promises no order, so the names are sorted to make a comparison repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A list folder whose name is not UTF-8 (made by hand, or copied from an old
// disk) is listed under a name that leads back to it: it opens with its
// images, and what is added to it is written into that same folder.
TEST_F(EngineWallpaperThemeListTest, AListFolderWhoseNameIsNotUtf8KeepsItsFolder)
{
    const QString images = env.Root() + "/pictures";
    // Only the folder is made; neither sea.png nor sky.png is put there. The entries still load
    // and can still be added, so these steps do not depend on the images existing.
    QDir().mkpath(images);
    CWallpaperThemeList made;
    made.paths = {{WallpaperPathTypeFile, images + "/sea.png"}, {WallpaperPathTypeFolder, images}};
    ASSERT_TRUE(made.SavePaths("made"));
    ASSERT_TRUE(made.SaveEffects("made"));
    ASSERT_TRUE(made.SaveParameters("made"));
    const QByteArray lists = QFile::encodeName(ListsFolder());
    // The list is saved under a plain name first and renamed with the C call, which takes the
    // bytes as they are. The byte E9 at the end of a name is not valid UTF-8: it would have to be
    // followed by two more bytes.
    ASSERT_EQ(::rename((lists + "/made").constData(), (lists + "/caf\xE9").constData()), 0);

    QStringList names;
    GetWallpaperThemeListNames(names);
    // The odd byte is carried as 0xDC00 plus its value: E9 becomes U+DCE9, a lone low surrogate.
    // Valid UTF-8 does not decode to one, so the way back to the byte stays clear.
    const QString listed = "caf" + QString(QChar(char16_t(0xDCE9)));
    ASSERT_TRUE(names.contains(listed)) << names.join(", ").toStdString();

    CWallpaperThemeList list;
    // The name goes back in exactly as it was listed, and both saved paths must be there. An empty
    // list would mean that the name led to a different folder, since loading a missing one
    // succeeds too.
    ASSERT_TRUE(list.Load(listed));
    ASSERT_EQ(list.paths.size(), 2);
    EXPECT_EQ(list.paths[0].GetDiskPath(), images + "/sea.png");
    ASSERT_TRUE(list.AddPath({WallpaperPathTypeFile, images + "/sky.png"}));
    ASSERT_TRUE(list.SavePaths(listed));

    // One folder, under its own bytes; no "caf\xEF\xBF\xBD" beside it.
    EXPECT_EQ(RawNames(ListsFolder()), QList<QByteArray>{"caf\xE9"});
    // A third object reads from disk, so the added path is shown to have been written and not just
    // kept in memory.
    CWallpaperThemeList reread;
    ASSERT_TRUE(reread.LoadPaths(listed));
    ASSERT_EQ(reread.paths.size(), 3);
    EXPECT_EQ(reread.paths[2].GetDiskPath(), images + "/sky.png");

    // Qt cannot remove this name: back to one it can.
    ::rename((lists + "/caf\xE9").constData(), (lists + "/done").constData());
}
