// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Text files: UTF-16LE with its mark, 8-bit text from older or hand-made
// files, the first zero ending the text, and writes that report failure.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "lib/TextFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RegistryStore.h"
#include "tests/support/TestWait.h"

namespace {

// Returns the full path so that a test can write a file and pass it on in one expression. The
// QFile is closed by its destructor on return, so the bytes are on their way to the file system
// before the caller opens it. A name with a folder in it, such as "synced/Orvela.xml", needs that
// folder to exist already.
QString WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Raw bytes with no decoding, so the byte-order mark and the zero bytes can be compared too. A
// file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReadCase
{
    const char* name;
    QByteArray bytes;
    QString text;
};

} // namespace

TEST(TextFile, ReadsEveryKindOfFileItMeets)
{
    // Inputs holding a zero byte pass their length, because QByteArray would otherwise stop at the
    // first zero. The mark stands in a literal of its own because "\xFE" followed directly by "A"
    // would be taken as one longer hex escape. In the Windows-1252 case the byte E9 before a blank
    // is not valid UTF-8, which forces the fallback, where 80 is € and 92 is ’.
    const ReadCase cases[] = {
        {"empty file", QByteArray(), QString()},
        {"only the byte-order mark", QByteArray("\xFF\xFE"), QString()},
        {"one byte", QByteArray("A"), QString("A")},
        {"UTF-16LE after the mark",
         QByteArray("\xFF\xFE"
                    "A\0\xE9\0",
                    6),
         QString::fromUtf8("Aé")},
        {"UTF-16LE ends at the first zero",
         QByteArray("\xFF\xFE"
                    "A\0\0\0B\0",
                    8),
         QString("A")},
        {"odd last byte of UTF-16 is dropped",
         QByteArray("\xFF\xFE"
                    "A\0B",
                    5),
         QString("A")},
        {"UTF-16 without the mark reads as 8-bit up to its first zero", QByteArray("<\0a\0>\0", 6), QString("<")},
        {"valid UTF-8", QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("café €")},
        {"Windows-1252 when not UTF-8", QByteArray("caf\xE9 \x80 \x92"), QString::fromUtf8("café € ’")},
        {"8-bit text ends at the first zero", QByteArray("ab\0cd", 5), QString("ab")},
        {"CR LF and tabs are kept", QByteArray("a\r\n\tb"), QString("a\r\n\tb")},
    };
    QTemporaryDir dir;
    int serial = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteBytes(dir, QString("f%1").arg(serial++), c.bytes);
        // A non-empty start value shows that the empty file and the lone mark really clear the
        // text instead of leaving it unset.
        QString text = "untouched";
        ASSERT_TRUE(ReadTextFile(path, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(TextFile, AFileThatCannotBeReadLeavesTheTextAlone)
{
    QTemporaryDir dir;
    // One variable goes through all three failures, so the single check at the end catches a
    // change made by any of them.
    QString text = "kept";
    EXPECT_FALSE(ReadTextFile(dir.filePath("missing.xml"), text));
    EXPECT_FALSE(ReadTextFile(dir.path(), text)); // a folder
    EXPECT_FALSE(ReadTextFile(QString(), text));
    EXPECT_EQ(text, "kept");
}

TEST(TextFile, WritesTheMarkAndUtf16LeAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xml");
    // Eight UTF-16 units, since 𝄞 takes the surrogate pair D834 DD1E, stored as 34 D8 1E DD. With
    // the two bytes of the mark that makes the 18 bytes expected below.
    const QString text = QString::fromUtf8("a\r\nb\té𝄞");
    ASSERT_TRUE(WriteTextFile(path, text));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE"
                                          "a\0\r\0\n\0b\0\t\0\xE9\0\x34\xD8\x1E\xDD",
                                          18));
    QString back;
    ASSERT_TRUE(ReadTextFile(path, back));
    EXPECT_EQ(back, text);

    // Replacing a longer file leaves nothing of it behind.
    ASSERT_TRUE(WriteTextFile(path, "x"));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE"
                                          "x\0",
                                          4));
    ASSERT_TRUE(WriteTextFile(path, QString()));
    // An empty text still gets its mark, so the file is two bytes long rather than empty.
    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE"));
}

TEST(TextFile, AFailedWriteIsReportedAndKeepsWhatWasThere)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WriteTextFile(dir.filePath("no-such-folder/t.xml"), "x"));
    // This folder occupies the target name of the next write and is also the one entry that the
    // final listing may show.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_FALSE(WriteTextFile(dir.filePath("folder"), "x"));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_FALSE(WriteTextFile(QString(), "x"));
    // No temporary file is left over by the failures.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"folder"});
}

TEST(TextFile, AListKeptBehindALinkIsSavedInItsTargetAndAReadOnlyOneIsNot)
{
    // A theme list kept in a synced folder and linked into the data folder.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("synced"));
    const QString target = WriteBytes(dir, "synced/Orvela.xml", "old list");
    const QString link = dir.filePath("Orvela.xml");
    // The link text is relative and is resolved from the folder holding the link, not from the
    // working directory of the test.
    ASSERT_TRUE(QFile::link("synced/Orvela.xml", link));
    ASSERT_TRUE(WriteTextFile(link, "new"));
    // Saving by renaming a new file over the link would turn it into a plain file and leave the
    // target with its old content.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QString text;
    ASSERT_TRUE(ReadTextFile(target, text));
    EXPECT_EQ(text, "new");

    // Only the file is read-only; its folder stays writable, so a rename over the target would
    // still succeed. The refusal must therefore come from the file's own permissions.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther)); // 0444
    const QByteArray before = ReadBytes(target);
    EXPECT_FALSE(WriteTextFile(link, "overwritten"));
    EXPECT_EQ(ReadBytes(target), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(TextFile, WritesKilledAtAnyMomentLeaveNoTemporaryFileBehind)
{
    // A writer killed (kill -9) in the middle of saving, again and again at
    // different moments: each time the folder holds the target files, whole,
    // and nothing else. Most of the writer's time goes to the large file,
    // so most kills land in the middle of a write.
    QTemporaryDir dir;
    const QString list = dir.filePath("Wallpapers.xml");
    const QString hive = dir.filePath("user.reg");
    const QString large = dir.filePath("large.bin");
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("<WallpaperPath>/pics/%1.jpg</WallpaperPath>\r\n").arg(i);
    const QByteArray bytes(32 << 20, 'x');
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Output still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            RegistryStore store(RegistryHive::CurrentUser, hive);
            // The loop has no exit, so the child never returns into the test framework and ends
            // only by the signal. The hive is written last in each pass, so in the first round its
            // appearance means that the other two files exist as well.
            for (int i = 0;; ++i) {
                FileSystem::WriteFileAtomic(large, bytes);
                WriteTextFile(list, text);
                // The remainder keeps the value names to "0" to "49", so the hive stops growing
                // after 50 passes.
                store.WriteString("Software\\Test", QString::number(i % 50), text);
            }
        }
        ASSERT_GT(pid, 0);
        // Killed once it has written everything once, a little later each round.
        ASSERT_EVENTUALLY(QFileInfo::exists(hive), 20000);
        ::usleep(useconds_t(1000 + round * 7919 % 60000));
        ::kill(pid, SIGKILL);
        // Sending the signal does not wait for the child to end. waitpid does, so nothing is still
        // writing when the folder is listed.
        int status = 0;
        ::waitpid(pid, &status, 0);
        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The lock file beside the hive belongs to the expected entries. QDir sorts by name
        // ignoring case by default, which puts "Wallpapers.xml" last.
        EXPECT_EQ(entries, (QStringList{"large.bin", "user.reg", "user.reg.lock", "Wallpapers.xml"}));
        QString read;
        ASSERT_TRUE(ReadTextFile(list, read));
        EXPECT_EQ(read, text); // whole, never torn
        // The content is one repeated byte, so a comparison of sizes is enough to notice a partial
        // write.
        EXPECT_EQ(QFileInfo(large).size(), bytes.size());
    }
}
