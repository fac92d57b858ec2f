// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <memory>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/image/Image.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/support/TestEnv.h"

namespace {

// Covers the product's folders, the help pages and the search for image files. Each test works in
// a test environment that supplies the data folder, a root for picture trees and the registry
// store. The install folder is written to the machine hive first and then read back by the code
// under test, both directly and when a help page's path is built. The image tests lay out files
// and links on disk and compare the complete list, so order matters as much as content.
class EngineProductFoldersTest : public ::testing::Test
{
  protected:
    void SetInstallDir(const QString& folder)
    {
        RegistryStore(RegistryHive::LocalMachine).WriteString("Software\\Kestrune\\Orvela", "InstallDir", folder);
    }

    TestEnv env;
};

TEST_F(EngineProductFoldersTest, IdentityAndPlaces)
{
    EXPECT_EQ(GetAppVersion(), "1.00");
    EXPECT_EQ(GetAppReleaseDate(), "2015/11/10");
    EXPECT_EQ(GetDataFolder(), env.DataHome() + "/Kestrune/Orvela");
    EXPECT_EQ(GetDesktopWallpaperBmpPath(), env.DataHome() + "/Kestrune/Orvela/Desktop Wallpaper.bmp");
    // Asking never creates the data folder.
    EXPECT_FALSE(QFile::exists(GetDataFolder()));
    // The separator is a forward slash and is added without looking at the end of the text, so
    // "a/" becomes "a//".
    EXPECT_EQ(AppendBackslash("a"), "a/");
    EXPECT_EQ(AppendBackslash("a/"), "a//");
    EXPECT_EQ(AppendBackslash(""), "/");
}

TEST_F(EngineProductFoldersTest, InstallDirLosesTrailingSeparatorsOnly)
{
    EXPECT_EQ(GetInstallDir(), ""); // no machine hive
    // All trailing separators go, but a path that is only the root keeps its single one.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/orvela", "/opt/orvela"},
        {"/opt/orvela//", "/opt/orvela"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        SetInstallDir(stored);
        EXPECT_EQ(GetInstallDir(), expected);
    }
}

// Each help context has its page in the folder of the stored language; the
// main window's (0) is the start page.
TEST_F(EngineProductFoldersTest, ShowHelpOpensThePageOfTheContextInTheLanguage)
{
    auto viewer = std::make_shared<FakeHelpViewer>();
    const auto previous = SetCurrentHelpViewer(viewer);
    // Stored with a trailing slash, yet the expected paths have a single one before "Help".
    SetInstallDir("/opt/orvela/");

    // No language has been stored yet, so the page comes from the english folder; the stored
    // "French" further down is lowered to "french" in the path.
    EXPECT_TRUE(ShowHelp(1021));
    EXPECT_TRUE(ShowHelp(0));
    WriteProfileString(Setting::Language, "French");
    EXPECT_TRUE(ShowHelp(1014));
    // Restored before the size assertion, which would leave the test early on a failure and keep
    // the fake viewer installed.
    SetCurrentHelpViewer(previous);

    const QList<FakeHelpViewer::Call> calls = viewer->Calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].path, "/opt/orvela/Help/english/1021.html");
    EXPECT_EQ(calls[0].context, 1021);
    EXPECT_EQ(calls[1].path, "/opt/orvela/Help/english/index.html");
    EXPECT_EQ(calls[1].context, 0);
    EXPECT_EQ(calls[2].path, "/opt/orvela/Help/french/1014.html");
    EXPECT_EQ(calls[2].context, 1014);
}

TEST_F(EngineProductFoldersTest, ImageFilesDepthFirstSortedWithoutCase)
{
    const QString root = env.Root() + "/pictures";
    for (const char* name : {"b.png", "PHOTO.JPEG", "notes.txt", "a.tif", "c.tiff", "d.bmpx", "Apple.bmp", "sub/c.gif",
                             "sub/deeper/z.jpg", "Another/x.JPG", "noext"})
        env.WriteFile(QString("pictures/") + name, "x");

    // The entry present beforehand must stay in front: results are appended to the list.
    QStringList files{"kept"};
    EnumerateImageFiles(files, root);
    // Within a folder the files come first, then its subfolders, each group sorted without case:
    // Apple, b, PHOTO, then Another before sub. Extensions also match without case, and the
    // contents "x" show that only names are looked at.
    const QStringList expected{"kept",
                               root + "/Apple.bmp",
                               root + "/b.png",
                               root + "/PHOTO.JPEG",
                               root + "/Another/x.JPG",
                               root + "/sub/c.gif",
                               root + "/sub/deeper/z.jpg"};
    EXPECT_EQ(files, expected);

    QStringList none;
    EnumerateImageFiles(none, env.Root() + "/missing");
    EnumerateImageFiles(none, "");
    EXPECT_TRUE(none.isEmpty());
}

// Hidden names (thumbnail caches, the trash) are no wallpapers; a folder
// or file whose name is not UTF-8 is found, and its image loads by the
// listed path.
TEST_F(EngineProductFoldersTest, ImageFilesSkipHiddenNamesAndKeepNonUtf8Names)
{
    const QString root = env.Root() + "/pictures";
    for (const char* name : {"a.png", ".hidden.png", ".thumbnails/normal/t.png", ".Trash-1000/files/old.jpg",
                             "sub/.cache/c.gif", "sub/b.bmp"})
        env.WriteFile(QString("pictures/") + name, "x");
    // The byte E9 at the end is not valid UTF-8, so the folder is made with the system call on raw
    // bytes.
    const QByteArray odd = QFile::encodeName(root) + "/caf\xE9";
    ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    QImage picture(6, 4, QImage::Format_RGB888);
    picture.fill(QColor(10, 120, 230));
    ASSERT_TRUE(picture.save(QString::fromUtf8(QFile::encodeName(root)) + "/tmp.png", "PNG"));
    // The literal is split because a hex escape takes every hex digit that follows, and the "be"
    // of "ber" would become part of it.
    ASSERT_EQ(::rename((QFile::encodeName(root) + "/tmp.png").constData(), (odd + "/\xFC"
                                                                                  "ber.png")
                                                                               .constData()),
              0);

    QStringList files;
    EnumerateImageFiles(files, root);
    // A byte that cannot be decoded appears in the path as 0xDC00 plus its value, so E9 becomes
    // DCE9 and FC becomes DCFC.
    const QString oddFolder = root + "/caf" + QChar(char16_t(0xDCE9));
    const QStringList expected{root + "/a.png", oddFolder + "/" + QChar(char16_t(0xDCFC)) + "ber.png",
                               root + "/sub/b.bmp"};
    EXPECT_EQ(files, expected);

    CxImage image;
    // Loading succeeds only if those characters are turned back into the original bytes.
    ASSERT_TRUE(image.LoadImageFile(expected[1], ImageTypePng));
    EXPECT_EQ(image.GetImageWidth(), 6);
    EXPECT_EQ(image.GetImagePixel(0, 0), MakeRgbQuad(10, 120, 230));

    // Qt cannot remove these names: the test's folder must.
    ::unlink((odd + "/\xFC"
                    "ber.png")
                 .constData());
    ::rmdir(odd.constData());
}

TEST_F(EngineProductFoldersTest, ImageFilesFollowNoLinkLoop)
{
    const QString root = env.Root() + "/pictures";
    env.WriteFile("pictures/a.jpg", "x");
    env.WriteFile("pictures/sub/b.jpg", "x");
    env.WriteFile("elsewhere/c.png", "x");
    // A link back to an ancestor, and a link to a folder outside the tree.
    ASSERT_TRUE(QFile::link(root, root + "/sub/back"));
    ASSERT_TRUE(QFile::link(env.Root() + "/elsewhere", root + "/outside"));

    QStringList files;
    EnumerateImageFiles(files, root);
    // The outside link is followed and its file is listed under the link's path, not the target's.
    // The link back to the root adds nothing, so a.jpg appears once.
    const QStringList expected{root + "/a.jpg", root + "/outside/c.png", root + "/sub/b.jpg"};
    EXPECT_EQ(files, expected);
}

} // namespace
