// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/system/VersionBlock.h"
#include "TestEnv.h"

namespace {

// This test program carries a block of its own (tests/platform/system/
// CMakeLists.txt), as every program of the product does.
TEST(VersionBlockFile, ReadsTheBlockOfABuiltProgram)
{
    const auto block = readVersionBlock(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->value("FileDescription"), "Version block \"test\" program");
    EXPECT_EQ(block->value("ProductName"), "Orvela");
    EXPECT_EQ(block->value("FileVersion"), "1.2.3.4");
    EXPECT_EQ(block->value("ProductVersion"), "1.2.3.4");
    EXPECT_EQ(block->value("CompanyName"), "Kestrune");
    EXPECT_EQ(block->value("InternalName"), "platform_system_process_tests");
}

TEST(VersionBlockFile, ProgramsWithoutABlockAndDamagedCopiesGiveNothing)
{
    TestEnv env;
    EXPECT_FALSE(readVersionBlock("/bin/sh").has_value());

    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray bytes = self.readAll();
    // Cut before the section table: the headers point outside the file.
    EXPECT_FALSE(readVersionBlock(env.writeFile("cut.scr", bytes.left(bytes.size() / 2))).has_value());
    // A section table offset that wraps around.
    QByteArray wrapped = bytes;
    for (int i = 40; i < 48; ++i)
        wrapped[i] = '\xff';
    EXPECT_FALSE(readVersionBlock(env.writeFile("wrapped.scr", wrapped)).has_value());
}

} // namespace
