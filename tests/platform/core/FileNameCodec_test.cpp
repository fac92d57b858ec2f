// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// File names are bytes: whatever a name holds, listing it and opening it by
// the listed name reach the same file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include "platform/core/FileSystem.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the mapping between file name bytes and QString, first in memory and then on a real
// folder. A byte that is not part of valid UTF-8 stands in the string as one low surrogate, U+DC00
// plus the byte, which Escaped builds for the expected names: 0xE9 becomes U+DCE9. The second test
// makes such names with POSIX calls and reaches them through FileSystem, so listing, reading and
// writing must agree on the mapping.
QString Escaped(const char* ascii, std::initializer_list<int> bytes)
{
    QString text = QString::fromLatin1(ascii);
    for (const int b : bytes)
        text += QChar(char16_t(0xDC00 + b));
    return text;
}

TEST(FileNameCodec, EveryByteStringComesBackAsItWas)
{
    // Invalid sequences are escaped byte by byte, so the overlong slash C0 AF gives two escapes
    // and never a '/'. EF BF BD is a real U+FFFD and stays one. In the last case U+10080 is held
    // as the pair D800 DC80: the encoder must join the pair before it may take DC80 for an escaped
    // 0x80.
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString name;
    } cases[] = {
        {"ASCII", "photo.jpg", "photo.jpg"},
        {"valid UTF-8", "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"four-byte UTF-8", "\xF0\x9F\x8C\x8A.png", QString::fromUtf8("\xF0\x9F\x8C\x8A.png")},
        {"Latin-1 byte", "caf\xE9", Escaped("caf", {0xE9})},
        {"truncated sequence", "a\xE2\x82", Escaped("a", {0xE2, 0x82})},
        {"overlong slash", "\xC0\xAF", Escaped("", {0xC0, 0xAF})},
        {"encoded surrogate", "\xED\xA0\x80", Escaped("", {0xED, 0xA0, 0x80})},
        {"above U+10FFFF", "\xF4\x90\x80\x80", Escaped("", {0xF4, 0x90, 0x80, 0x80})},
        {"what Qt would have written instead", "caf\xEF\xBF\xBD", QString::fromUtf8("caf\xEF\xBF\xBD")},
        {"a valid character whose low half looks like an escape", "\xF0\x90\x82\x80\xE9",
         QString::fromUtf8("\xF0\x90\x82\x80") + QChar(char16_t(0xDCE9))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileSystem::DecodeName(c.bytes), c.name);
        EXPECT_EQ(FileSystem::EncodeName(c.name), c.bytes);
    }
    // Every single byte and every pair of bytes round-trips.
    for (int a = 1; a < 256; ++a) {
        // b = 0 stands for a one-byte name, as a file name cannot hold NUL. After an ASCII byte
        // the step of 255 tries only 0 and 255; after a higher byte every value is tried.
        for (int b = 0; b < 256; b += (a < 0x80 ? 255 : 1)) {
            QByteArray bytes(1, char(a));
            if (b)
                bytes.append(char(b));
            ASSERT_EQ(FileSystem::EncodeName(FileSystem::DecodeName(bytes)), bytes) << a << " " << b;
        }
    }
}

TEST(FileNameCodec, AListedNameOpensTheListedFile)
{
    TestEnv env;
    // Only the root goes through Qt's encoding; the 0xE9 is appended as a raw byte, so the
    // folder's name on disk does not depend on the codec under test.
    const QByteArray folder = QFile::encodeName(env.Root()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const int fd = ::open((folder + "/\xFFnotes.txt").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "hello", 5), 5);
    ::close(fd);

    const QList<FileSystem::Entry> top = FileSystem::ListFolder(env.Root());
    QString listed;
    for (const FileSystem::Entry& entry : top) {
        if (entry.name.startsWith("caf"))
            listed = env.Root() + "/" + entry.name;
    }
    ASSERT_EQ(listed, env.Root() + "/" + Escaped("caf", {0xE9}));
    EXPECT_TRUE(FileSystem::IsFolder(listed));
    const QList<FileSystem::Entry> inner = FileSystem::ListFolder(listed);
    ASSERT_EQ(inner.size(), 1);
    QByteArray bytes;
    ASSERT_TRUE(FileSystem::ReadWholeFile(listed + "/" + inner[0].name, bytes));
    EXPECT_EQ(bytes, "hello");

    // Writing by the listed name writes into the same folder, not a new one.
    ASSERT_TRUE(FileSystem::WriteFileAtomic(listed + "/new.txt", "x"));
    // Looks with the raw bytes, so that an encoding error cannot hide itself by being made twice.
    EXPECT_EQ(::access((folder + "/new.txt").constData(), F_OK), 0);
    EXPECT_EQ(FileSystem::ListFolder(env.Root()).size(), top.size());

    // Qt cannot remove these names: the test must.
    ::unlink((folder + "/\xFFnotes.txt").constData());
    ::unlink((folder + "/new.txt").constData());
    ::rmdir(folder.constData());
}

} // namespace
