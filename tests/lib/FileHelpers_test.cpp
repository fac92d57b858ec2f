// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// File, folder and string helpers: path splitting, listings, folder trees
// with links that lead out of them, and moves that never replace anything.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "lib/FileHelpers.h"
#include "tests/support/TestEnv.h"

namespace {

// Holds the string, path, listing and folder helpers to exact results. The string tests run tables
// of inputs and expected values; the file tests build small trees with Touch in a temporary folder
// that is removed when the test ends, call a helper, and look at what is left on disk, with
// ReadBytes for contents. Links and files placed outside a tree act as witnesses: they show
// whether a helper followed a link it should have left alone.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE returns from Touch alone, so after a failed open the calling test is marked
    // failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with non-empty text also proves that
// the file is there.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SplitCase
{
    const char* text;
    QStringList pieces;
};

struct PathCase
{
    const char* path;
    const char* fileName;
    const char* folder;
    const char* extension;
};

// A path without "/" comes back whole as its own folder, while "/file" has an empty one. Only a
// dot in the last piece starts an extension: "/dir.old/file" has none, and ".bmp" has "bmp".
constexpr PathCase kPathCases[] = {
    {"archive.tar.gz", "archive.tar.gz", "archive.tar.gz", "gz"},
    {"name.", "name.", "name.", ""},
    {"/dir.old/file", "file", "/dir.old", ""},
    {"name.txt", "name.txt", "name.txt", "txt"},
    {"/home/u/Pictures/", "", "/home/u/Pictures", ""},
    {"/file", "file", "", ""},
    {"/a/.bmp", ".bmp", "/a", "bmp"},
    {"", "", "", ""},
};

} // namespace

TEST(StringHelpers, SplitStringGivesOneMorePieceThanSeparators)
{
    // Two separators in "a;;b" give three pieces, the middle one empty, and spaces are kept. The
    // empty string is the exception to the rule: it gives no piece, not one empty piece.
    const SplitCase cases[] = {
        {"a;;b", {"a", "", "b"}}, {"a;", {"a", ""}},           {";", {"", ""}}, {"", {}},
        {"abc", {"abc"}},         {" a ; b ", {" a ", " b "}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The old entry must be gone afterwards: SplitString replaces the list rather than adding
        // to it.
        QStringList pieces{"stale"};
        SplitString(c.text, ';', pieces);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(StringHelpers, PathPieces)
{
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileNameFromPath(c.path), c.fileName);
        EXPECT_EQ(GetFolderFromPath(c.path), c.folder);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
    }
}

TEST(StringHelpers, IntegersAndFormats)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
    // the plain literal would have a wider type.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(FormatString("%s/%s", QString("a"), "b"), "a/b");
    EXPECT_EQ(FormatString("Orvela - Backup %d-%02d-%02d-%02d%02d%02d", 2026, 1, 2, 3, 4, 5),
              "Orvela - Backup 2026-01-02-030405");
    EXPECT_EQ(FormatString("[%5s|%-5s|%.2s]", "ab", "cd", "xyz"), "[   ab|cd   |xy]");
    EXPECT_EQ(FormatString("%u %x %X %o %c %%", 42u, 255, 255, 8, 'A'), "42 ff FF 10 A %");
    // 2.25 is exact in binary and lies halfway, so it rounds to the even digit, 2.2. "3.14" is
    // padded to width 5, which with the space in the format makes two spaces.
    EXPECT_EQ(FormatString("%.1f %5.2f", 2.25, 3.14159), "2.2  3.14");
    // Each "*" takes its width from the argument before the value: 4 and 7 give "   7", 3 and 8
    // give "8  ".
    EXPECT_EQ(FormatString("%*d|%-*d", 4, 7, 3, 8), "   7|8  ");
    EXPECT_EQ(FormatString("%d %s"), "0 "); // missing arguments
    EXPECT_EQ(FormatString("100%"), "100%");
    // A conversion that is not known, here %I, stays in the text as it is.
    EXPECT_EQ(FormatString("%ld %lu %I", 5L, 6UL), "5 6 %I");
}

TEST(Listings, FilesByExtensionAndSubfoldersSortedWithoutRegardToCase)
{
    QTemporaryDir dir;
    for (const char* name : {"b.bmp", "A.BMP", "photo.JPG", "noext", ".bmp", "c.png", "a.txt", "Z.jpg"})
        Touch(dir.filePath(name));
    // The folder named gamma.bmp has a matching extension, so it would show up in the file lists
    // below if folders were not left out.
    for (const char* name : {"beta", "Alpha", "gamma.bmp"})
        QDir(dir.path()).mkdir(name);
    ASSERT_TRUE(QFile::link(dir.filePath("Alpha"), dir.filePath("link-to-folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("c.png"), dir.filePath("link.png")));
    // Making a link does not need its target to exist, so this succeeds and leaves a link to
    // nothing.
    ASSERT_TRUE(QFile::link(dir.filePath("missing.png"), dir.filePath("dangling.png")));

    QStringList names{"stale"};
    ListFiles(dir.path(), "bmp;jpg;jpeg;gif;png", names);
    // Extensions match in any case, and a link to a file is listed like a file. The name ".bmp"
    // counts as having the extension bmp.
    EXPECT_EQ(names, (QStringList{".bmp", "A.BMP", "b.bmp", "c.png", "link.png", "photo.JPG", "Z.jpg"}));
    ListFiles(dir.path(), "bmp;", names); // the empty piece matches files without extension
    EXPECT_EQ(names, (QStringList{".bmp", "A.BMP", "b.bmp", "noext"}));
    // The star means every file only when it is the whole filter; as one piece among others it
    // matches nothing here, so noext and the pictures of other types stay out.
    ListFiles(dir.path(), "*;bmp", names); // not the all-files list
    EXPECT_EQ(names, (QStringList{".bmp", "A.BMP", "b.bmp"}));
    ListFiles(dir.path(), "*", names);
    // Eight files were made and link.png leads to a ninth entry; the folders and link-to-folder do
    // not count.
    EXPECT_EQ(names.size(), 9);           // every file; the dangling link is none
    ListFiles(dir.path(), " bmp", names); // pieces are not trimmed
    EXPECT_TRUE(names.isEmpty());
    ListFiles(dir.filePath("missing"), "*", names);
    EXPECT_TRUE(names.isEmpty());

    ListSubfolders(dir.path(), names);
    // A link to a folder is listed as a folder, the counterpart of link.png above.
    EXPECT_EQ(names, (QStringList{"Alpha", "beta", "gamma.bmp", "link-to-folder"}));
    ListSubfolders(dir.path() + "/", names);
    EXPECT_EQ(names.size(), 4);
    ListSubfolders(dir.filePath("b.bmp"), names);
    EXPECT_TRUE(names.isEmpty());
}

TEST(Folders, FolderExistsAndCreateFolderPath)
{
    QTemporaryDir dir;
    EXPECT_FALSE(FolderExists(QString()));
    EXPECT_TRUE(FolderExists("/"));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path() + "/"));
    Touch(dir.filePath("file"));
    EXPECT_FALSE(FolderExists(dir.filePath("file"))); // a file is not a folder
    EXPECT_FALSE(FolderExists(dir.filePath("file") + "/"));
    EXPECT_FALSE(FolderExists(dir.filePath("nothing")));

    // None of the three levels exists yet, so the whole chain has to be made in one call.
    const QString deep = dir.filePath("a/b c/d");
    EXPECT_TRUE(CreateFolderPath(deep + "/")); // absolute, with a trailing "/"
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(CreateFolderPath(deep)); // already there
    EXPECT_TRUE(CreateFolderPath(dir.path() + "//x//y"));
    EXPECT_TRUE(QFileInfo(dir.filePath("x/y")).isDir());
    EXPECT_FALSE(CreateFolderPath(QString()));
    EXPECT_FALSE(CreateFolderPath(dir.filePath("file")));     // a file where the folder should be
    EXPECT_FALSE(CreateFolderPath(dir.filePath("file/sub"))); // a file on the way
    // The two refused calls must not have replaced the file with a folder.
    EXPECT_TRUE(QFileInfo(dir.filePath("file")).isFile());
}

TEST(Folders, DeleteFolderTreeNeverLeavesTheTree)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    Touch(outside + "/keep.txt", "precious");
    const QString tree = dir.filePath("tree");
    Touch(tree + "/a.txt");
    Touch(tree + "/sub/b.txt");
    Touch(tree + "/sub/deeper/c.txt");
    // Three traps for a delete that follows links: a folder outside, a file outside, and a loop
    // back to the top of the tree.
    ASSERT_TRUE(QFile::link(outside, tree + "/sub/link-to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", tree + "/file-link"));
    ASSERT_TRUE(QFile::link(tree, tree + "/sub/loop"));

    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(ReadBytes(outside + "/keep.txt"), "precious");

    // A tree that is itself a link, named with or without a trailing "/":
    // only the link goes.
    for (const QString& suffix : {QString(), QString("/")}) {
        // The link is made afresh in each pass, as the delete before it removed the last one.
        ASSERT_TRUE(QFile::link(outside, dir.filePath("tree-link")));
        EXPECT_TRUE(DeleteFolderTree(dir.filePath("tree-link") + suffix));
        // isSymLink looks at the link itself, not at the folder it leads to.
        EXPECT_FALSE(QFileInfo(dir.filePath("tree-link")).isSymLink());
        EXPECT_EQ(ReadBytes(outside + "/keep.txt"), "precious");
    }

    EXPECT_FALSE(DeleteFolderTree(dir.filePath("missing")));
    EXPECT_FALSE(DeleteFolderTree(QString()));
    // The root folder is refused, however many slashes spell it.
    EXPECT_FALSE(DeleteFolder("/"));
    EXPECT_FALSE(DeleteFolder("///"));
}

TEST(Folders, CopyFolderTreeCopiesLinksAsLinks)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    Touch(outside + "/keep.txt", "precious");
    const QString source = dir.filePath("source");
    Touch(source + "/a.txt", "new a");
    Touch(source + "/sub/b.txt", "b");
    ASSERT_TRUE(QFile::link(outside, source + "/sub/link-to-outside"));
    // The link's text is relative to the folder it lies in, so here it means the source's own
    // a.txt.
    ASSERT_TRUE(QFile::link("../a.txt", source + "/sub/relative-link"));

    // The target already holds an older a.txt and, where "sub" belongs, a link
    // leading out of it: nothing may be written through that link.
    const QString target = dir.filePath("target");
    Touch(target + "/a.txt", "old a");
    QDir().mkpath(dir.filePath("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), target + "/sub"));

    // One entry that fails makes the whole result false, yet the copy is not undone: a.txt has its
    // new contents.
    EXPECT_FALSE(CopyFolderTree(source, target)); // "sub" could not be copied
    EXPECT_EQ(ReadBytes(target + "/a.txt"), "new a");
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());

    // Removes the link only, not the folder behind it, so that the second copy can make a real
    // "sub".
    ASSERT_TRUE(QFile::remove(target + "/sub"));
    EXPECT_TRUE(CopyFolder(source + "/", target));
    EXPECT_EQ(ReadBytes(target + "/sub/b.txt"), "b");
    EXPECT_EQ(QFileInfo(target + "/sub/link-to-outside").symLinkTarget(), outside);
    // symLinkTarget gives an absolute path. It names the target's a.txt only because the link kept
    // its relative text; a link rewritten as absolute would still lead to the source.
    EXPECT_EQ(QFile::symLinkTarget(target + "/sub/relative-link"), target + "/a.txt");
    // Had the folder link been followed, the copy could have written into outside.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"keep.txt"});

    // From a source that does not exist: an empty target, and success.
    EXPECT_TRUE(CopyFolderTree(dir.filePath("missing"), dir.filePath("made/empty")));
    EXPECT_TRUE(QDir(dir.filePath("made/empty")).isEmpty());
}

// A source that is there but is no folder (a file left where a list folder
// belongs) is a failed copy: reporting it as an empty one would let a backup
// or a restore claim success with nothing in it.
TEST(Folders, CopyFromSomethingThatIsNoFolderFails)
{
    QTemporaryDir dir;
    Touch(dir.filePath("Wallpaper Theme Lists"), "not a folder");
    EXPECT_FALSE(CopyFolderTree(dir.filePath("Wallpaper Theme Lists"), dir.filePath("copy")));
    EXPECT_FALSE(CopyFolder(dir.filePath("Wallpaper Theme Lists/"), dir.filePath("copy2")));
}

TEST(Folders, CopyIntoAFolderInsideTheSourceCopiesTheSourceOnce)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("lists");
    Touch(source + "/Orvela/Wallpapers.xml");
    Touch(source + "/Backups/readme.txt");
    // The target lies inside the source, so a copy that also took in its own output would nest
    // ever deeper.
    EXPECT_TRUE(CopyFolderTree(source, source + "/Backups/Orvela - Backup"));
    EXPECT_TRUE(QFileInfo::exists(source + "/Backups/Orvela - Backup/Orvela/Wallpapers.xml"));
    EXPECT_TRUE(QFileInfo::exists(source + "/Backups/Orvela - Backup/Backups/readme.txt"));
    // What was in Backups beforehand is copied, as readme.txt shows, but the new backup does not
    // contain itself.
    EXPECT_FALSE(QFileInfo::exists(source + "/Backups/Orvela - Backup/Backups/Orvela - Backup"));
}

TEST(Folders, MoveFileWithRetryNeverReplacesATarget)
{
    QTemporaryDir dir;
    Touch(dir.filePath("a.txt"), "a");
    Touch(dir.filePath("b.txt"), "b");
    QDir(dir.path()).mkdir("empty");
    QDir(dir.path()).mkdir("list");
    Touch(dir.filePath("list/Wallpapers.xml"));

    EXPECT_FALSE(MoveFileWithRetry(dir.filePath("a.txt"), dir.filePath("b.txt")));
    // A plain POSIX rename lets a folder take the place of an empty one, so this case needs a
    // check beyond the system call's own.
    EXPECT_FALSE(MoveFileWithRetry(dir.filePath("list"), dir.filePath("empty")));
    EXPECT_FALSE(MoveFileWithRetry(dir.filePath("a.txt"), dir.filePath("empty")));
    EXPECT_FALSE(MoveFileWithRetry(dir.filePath("missing"), dir.filePath("c.txt")));
    // After the four refusals both the file in the way and the folder that was to move are
    // unharmed.
    EXPECT_EQ(ReadBytes(dir.filePath("b.txt")), "b");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("list/Wallpapers.xml")));

    EXPECT_TRUE(MoveFileWithRetry(dir.filePath("list"), dir.filePath("List renamed")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("List renamed/Wallpapers.xml")));
    EXPECT_TRUE(MoveFileWithRetry(dir.filePath("a.txt"), dir.filePath("c.txt")));
    EXPECT_EQ(ReadBytes(dir.filePath("c.txt")), "a");
}

TEST(Folders, AppDataFolderFollowsTheEnvironment)
{
    TestEnv env;
    EXPECT_EQ(GetAppDataFolder(), env.DataHome());
    // Trailing slashes are dropped, so callers can append "/name" without doubling them.
    env.Set("XDG_DATA_HOME", env.Root() + "/data//");
    EXPECT_EQ(GetAppDataFolder(), env.Root() + "/data");
    // A relative value counts as not set, and the default under the home folder applies.
    env.Set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(GetAppDataFolder(), env.Home() + "/.local/share");
}
