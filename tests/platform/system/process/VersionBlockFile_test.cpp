// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/system/VersionBlock.h"
#include "tests/support/TestEnv.h"

namespace {

// This test program carries a block of its own (tests/platform/system/
// CMakeLists.txt), as every program of the product does.
TEST(VersionBlockFile, ReadsTheBlockOfABuiltProgram)
{
    const auto block = ReadVersionBlock(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->Value("FileDescription"), "Version block \"test\" program");
    EXPECT_EQ(block->Value("ProductName"), "Orvela");
    EXPECT_EQ(block->Value("FileVersion"), "1.2.3.4");
    EXPECT_EQ(block->Value("ProductVersion"), "1.2.3.4");
    EXPECT_EQ(block->Value("CompanyName"), "Kestrune");
    EXPECT_EQ(block->Value("InternalName"), "platform_system_process_tests");
}

TEST(VersionBlockFile, ProgramsWithoutABlockAndDamagedCopiesGiveNothing)
{
    TestEnv env;
    EXPECT_FALSE(ReadVersionBlock("/bin/sh").has_value());

    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray bytes = self.readAll();
    // Cut before the section table: the headers point outside the file.
    EXPECT_FALSE(ReadVersionBlock(env.WriteFile("cut.scr", bytes.left(bytes.size() / 2))).has_value());
    // A section table offset that wraps around.
    QByteArray wrapped = bytes;
    for (int i = 40; i < 48; ++i)
        wrapped[i] = '\xff';
    EXPECT_FALSE(ReadVersionBlock(env.WriteFile("wrapped.scr", wrapped)).has_value());
}

} // namespace
