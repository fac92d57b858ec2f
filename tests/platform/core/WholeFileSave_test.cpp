// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Whole-file saves keep the file the user has: a symbolic link stays a link
// and its target gets the new content, modes and owners stay, a hard link
// stays joined, a read-only file is not overwritten.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/FileSystem.h"
#include "tests/support/TestEnv.h"

namespace {

// Saves through FileSystem::WriteFileAtomic over links, hard links, read-only files and files of
// other owners, then compares what is on disk with what was there before. Each test builds its
// files in its own TestEnv. ReadBytes gives the content, and is empty also when the file cannot be
// opened; LinkStat describes the name itself and FileStat the file it leads to. Being root
// matters: one test then also checks the owner, and the last one runs only as root, in a child
// that gives up its rights.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Does not follow a link in the last part of the path. On failure the mode is 0, which is no file
// type, so an S_ISLNK check on a missing name fails.
struct stat LinkStat(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// Follows links to the final file, so a dangling link counts as a failure and gives mode 0.
struct stat FileStat(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// A dotfiles folder beside the place the program saves to.
struct Layout
{
    QString saved;  // the name the program saves under
    QString target; // the file that must get the content
};

struct LinkCase
{
    const char* name;
    // Called once the config folder and dotfiles/settings.reg exist; it adds the links and returns
    // both paths.
    std::function<Layout(const QString& root)> make;
};

// The target is stored as given and need not exist; a relative one is resolved from the folder
// holding the link. A failed ASSERT leaves only this helper, and the calling test runs on.
void Link(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

} // namespace

TEST(WholeFileSave, ALinkIsFollowedAndItsTargetReplaced)
{
    const LinkCase cases[] = {
        {"absolute link to a file in another folder",
         [](const QString& root) {
             Link(root + "/dotfiles/settings.reg", root + "/config/settings.reg");
             return Layout{root + "/config/settings.reg", root + "/dotfiles/settings.reg"};
         }},
        {"relative link",
         [](const QString& root) {
             Link("../dotfiles/settings.reg", root + "/config/settings.reg");
             return Layout{root + "/config/settings.reg", root + "/dotfiles/settings.reg"};
         }},
        {"link to a link",
         [](const QString& root) {
             // Two hops: config/settings.reg leads to current.reg, which leads to settings.reg.
             // Stopping after the first would replace current.reg and leave the target with its
             // old values.
             Link(root + "/dotfiles/settings.reg", root + "/dotfiles/current.reg");
             Link("../dotfiles/current.reg", root + "/config/settings.reg");
             return Layout{root + "/config/settings.reg", root + "/dotfiles/settings.reg"};
         }},
        {"link through a linked folder",
         [](const QString& root) {
             // Here the link sits in the middle of the path: config/linked/settings.reg is
             // dotfiles/settings.reg.
             Link(root + "/dotfiles", root + "/config/linked");
             Link("linked/settings.reg", root + "/config/settings.reg");
             return Layout{root + "/config/settings.reg", root + "/dotfiles/settings.reg"};
         }},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        ASSERT_TRUE(QDir().mkpath(env.Root() + "/config"));
        env.WriteFile("dotfiles/settings.reg", "old values");
        const Layout layout = c.make(env.Root());
        // Set by chmod, which ignores the umask, so the mode expected after the save is the same
        // everywhere.
        ASSERT_TRUE(::chmod(QFile::encodeName(layout.target).constData(), 0640) == 0);
        // Keeps the link's own inode; a different one after the save would mean the link was
        // removed and made anew.
        const struct stat before = LinkStat(layout.saved);

        ASSERT_TRUE(FileSystem::WriteFileAtomic(layout.saved, "new values"));

        EXPECT_TRUE(S_ISLNK(LinkStat(layout.saved).st_mode)) << "the link became a plain file";
        EXPECT_EQ(LinkStat(layout.saved).st_ino, before.st_ino);
        EXPECT_EQ(ReadBytes(layout.target), "new values");
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(LinkStat(layout.target).st_mode & 07777, 0640u);
        // Nothing left behind beside the link or the target.
        EXPECT_EQ(QDir(env.Root() + "/dotfiles").entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  QDir(env.Root() + "/dotfiles").entryList(QDir::Files | QDir::System).size());
    }
}

TEST(WholeFileSave, ADanglingLinkGetsItsTargetCreated)
{
    TestEnv env;
    ASSERT_TRUE(QDir().mkpath(env.Root() + "/config"));
    ASSERT_TRUE(QDir().mkpath(env.Root() + "/dotfiles"));
    // The folder exists but lists.xml in it does not, so the save must find the end of the link
    // without a file to open there.
    Link("../dotfiles/lists.xml", env.Root() + "/config/lists.xml");

    ASSERT_TRUE(FileSystem::WriteFileAtomic(env.Root() + "/config/lists.xml", "first"));

    EXPECT_TRUE(S_ISLNK(LinkStat(env.Root() + "/config/lists.xml").st_mode));
    EXPECT_EQ(ReadBytes(env.Root() + "/dotfiles/lists.xml"), "first");
}

TEST(WholeFileSave, ALinkLoopIsNotSaved)
{
    TestEnv env;
    // Each name leads to the other, so there is no final file to write.
    Link(env.Root() + "/b", env.Root() + "/a");
    Link(env.Root() + "/a", env.Root() + "/b");
    EXPECT_FALSE(FileSystem::WriteFileAtomic(env.Root() + "/a", "x"));
    EXPECT_TRUE(S_ISLNK(LinkStat(env.Root() + "/a").st_mode));
    EXPECT_TRUE(S_ISLNK(LinkStat(env.Root() + "/b").st_mode));
}

// A save killed just before it renamed its finished file leaves that file
// under a temporary name; the next save of the same file removes it, but
// never the temporary file of a save that still runs.
TEST(WholeFileSave, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    TestEnv env;
    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, "first"));
    // The child ends at once and is reaped, which leaves the id of a process that no longer
    // exists. Without the waitpid it would stay a zombie, whose id still counts as present.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const QString left = env.Root() + QString("/.Desktop Wallpaper.bmp.%1-k2x9.tmp").arg(gone);
    // The parent process outlives this test, so its id marks a save that still runs.
    const QString running = env.Root() + QString("/.Desktop Wallpaper.bmp.%1-p7q1.tmp").arg(::getppid());
    // The same ended process, but the temporary name belongs to another file, so saving the bitmap
    // must not touch it.
    const QString otherFile = env.Root() + QString("/.lists.xml.%1-a1b2.tmp").arg(gone);
    for (const QString& temp : {left, running, otherFile})
        ASSERT_TRUE(FileSystem::WriteFileAtomic(temp, "partial"));

    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, "second"));

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(otherFile));
    EXPECT_EQ(ReadBytes(path), "second");
}

TEST(WholeFileSave, ModeAndOwnerAreKept)
{
    TestEnv env;
    const QString path = env.WriteFile("settings.reg", "old");
    const QByteArray native = QFile::encodeName(path);
    // A mode that a newly created file would hardly get by itself, so finding it afterwards shows
    // it was carried over.
    ASSERT_EQ(::chmod(native.constData(), 0604), 0);
    // Giving a file to another user takes root; for anyone else the test checks content and mode
    // alone.
    const bool root = ::geteuid() == 0;
    if (root) { // root saving another user's file (an administrator's shell, sudo)
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }

    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, "new"));

    const struct stat st = FileStat(path);
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

TEST(WholeFileSave, AHardLinkedFileStaysOneFile)
{
    TestEnv env;
    const QString path = env.WriteFile("config/settings.reg", "old values, rather long ones");
    const QString other = env.Root() + "/backup-of-settings.reg";
    // The second name lies outside config, so the listing at the end can expect settings.reg
    // alone.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    // Both names share this inode. Renaming a new file over path would give it another one and
    // leave the other name with the old content.
    const ino_t inode = FileStat(path).st_ino;

    // Shorter, much longer and empty content in turn. The old text has 28 bytes, so writing the 5
    // of "short" in place without cutting the file would leave 23 old bytes behind.
    for (const QByteArray& content : {QByteArray("short"), QByteArray(100000, 'x'), QByteArray()}) {
        SCOPED_TRACE(content.size());
        ASSERT_TRUE(FileSystem::WriteFileAtomic(path, content));
        EXPECT_EQ(FileStat(path).st_ino, inode) << "the hard link was detached";
        EXPECT_EQ(FileStat(path).st_nlink, 2u);
        EXPECT_EQ(ReadBytes(other), content);
        EXPECT_EQ(FileStat(path).st_mode & 07777, 0600u);
    }
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show.
    EXPECT_EQ(QDir(env.Root() + "/config").entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"settings.reg"});
}

TEST(WholeFileSave, AReadOnlyFileIsReportedAndLeftAlone)
{
    struct Case
    {
        const char* name;
        bool throughLink;
    };
    for (const Case& c : {Case{"the file itself", false}, Case{"behind a link", true}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString target = env.WriteFile("lists/Orvela.xml", "kept");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        QString saved = target;
        if (c.throughLink) {
            saved = env.Root() + "/Orvela.xml";
            Link(target, saved);
        }

        // Cleared so that the EACCES checked below cannot stem from an earlier call.
        errno = 0;
        // The refusal is expected for root as well, whom permission bits do not stop, and although
        // the folder would allow a rename over the file. A failed open alone is therefore not
        // enough to detect the case.
        EXPECT_FALSE(FileSystem::WriteFileAtomic(saved, "overwritten"));
        EXPECT_EQ(errno, EACCES);

        EXPECT_EQ(ReadBytes(target), "kept");
        EXPECT_EQ(FileStat(target).st_mode & 07777, 0444u);
        if (c.throughLink) {
            EXPECT_TRUE(S_ISLNK(LinkStat(saved).st_mode));
        }
        EXPECT_EQ(QDir(env.Root() + "/lists").entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"Orvela.xml"});
    }
}

// The same rules for a normal user, who (unlike root) is stopped by the
// permission bits: run in a child process that gives up root.
TEST(WholeFileSave, ANormalUsersSavesKeepReadOnlyFilesAndOtherOwners)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Serves as both user and group id; the kernel needs only the number, not an account.
    constexpr uid_t kUser = 65534;
    TestEnv env;
    const QString folder = env.Root() + "/user";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Written as root, then handed over and given its mode. The owner's number is also used for
    // the group.
    const auto make = [&](const char* name, const QByteArray& bytes, mode_t mode, uid_t owner) {
        const QByteArray path = QFile::encodeName(env.WriteFile(QString("user/") + name, bytes));
        ASSERT_EQ(::chown(path.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
    };
    // The user owns the folder and may create and replace names in it, so a refusal has to come
    // from the file's own mode.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kUser, kUser), 0);
    make("read-only.xml", "kept", 0444, kUser);
    make("shared.reg", "old shared", 0666, 0); // another user's file this user may write
    make("target.reg", "old target", 0640, kUser);
    // Relative, so the child can follow it without passing through the folders above, which are
    // closed to it.
    ASSERT_EQ(::symlink("target.reg", QFile::encodeName(folder + "/link.reg").constData()), 0);

    // Each step's result is one bit of the child's exit code.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The groups are dropped first and the user id last, because without root the groups can no
    // longer be changed. Setting real, effective and saved ids leaves no way back to root. Results
    // leave through the exit code, as a gtest failure recorded here would stay in the child's
    // memory, and _exit keeps the child from running the rest of the test program.
    if (pid == 0) {
        // The folder is reached through the working folder: the test's own
        // folders above it are root's alone.
        if (::chdir(QFile::encodeName(folder).constData()) != 0 || ::setgroups(0, nullptr) != 0 ||
            ::setresgid(kUser, kUser, kUser) != 0 || ::setresuid(kUser, kUser, kUser) != 0)
            ::_exit(100);
        // The three bits add up to 7 at most, so 100 stays free for a failed setup. An exit code
        // of 5 means the first and third saves went wrong.
        int failed = 0;
        errno = 0;
        // A refusal with any other errno counts as a failure too.
        if (FileSystem::WriteFileAtomic("read-only.xml", "overwritten") || errno != EACCES)
            failed |= 1;
        if (!FileSystem::WriteFileAtomic("shared.reg", "new shared"))
            failed |= 2;
        if (!FileSystem::WriteFileAtomic("link.reg", "new target"))
            failed |= 4;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    const int failed = WEXITSTATUS(status);
    ASSERT_NE(failed, 100) << "could not become the normal user";
    EXPECT_EQ(failed & 1, 0) << "a read-only file was not refused";
    EXPECT_EQ(failed & 2, 0) << "a writable file of another user was not saved";
    EXPECT_EQ(failed & 4, 0) << "a file behind a link was not saved";

    EXPECT_EQ(ReadBytes(folder + "/read-only.xml"), "kept");
    EXPECT_EQ(ReadBytes(folder + "/shared.reg"), "new shared");
    // A normal user cannot give a file to root, so a replacement would belong to 65534. Owner 0
    // shows that the existing file was written in place.
    EXPECT_EQ(FileStat(folder + "/shared.reg").st_uid, 0u) << "the shared file changed hands";
    EXPECT_EQ(FileStat(folder + "/shared.reg").st_mode & 07777, 0666u);
    EXPECT_EQ(ReadBytes(folder + "/target.reg"), "new target");
    EXPECT_TRUE(S_ISLNK(LinkStat(folder + "/link.reg").st_mode));
    EXPECT_EQ(FileStat(folder + "/target.reg").st_mode & 07777, 0640u);
}
