// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Two programs writing the same hive at the same time (as the main program
// and the screensaver do) lose none of each other's values.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"

namespace {

const QString kKey = "Software\\Kestrune\\Orvela\\Settings";
constexpr int kValuesPerWriter = 150;

} // namespace

// The writer run in a child process: the test program started again with
// only this test selected and the hive and writer id in its environment.
TEST(RegistryWriterChild, Run)
{
    const QString hive = qEnvironmentVariable("ORVELA_TEST_CHILD_HIVE");
    if (hive.isEmpty())
        GTEST_SKIP() << "only runs as a child of RegistryProcesses";
    const QString id = qEnvironmentVariable("ORVELA_TEST_CHILD_ID");
    RegistryStore store(RegistryHive::CurrentUser, hive);
    for (int i = 0; i < kValuesPerWriter; ++i) {
        ASSERT_TRUE(store.WriteString(kKey, QString("%1-%2").arg(id).arg(i), QString("value %1 of %2").arg(i).arg(id)));
        ASSERT_TRUE(store.WriteDword(kKey, "Shared", uint32_t(i)));
    }
}

TEST(RegistryProcesses, TwoWritersAtTheSameTimeLoseNothing)
{
    TestEnv env;
    const QString hive = env.Root() + "/shared/HKEY_CURRENT_USER.reg";
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* id : {"A", "B"}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVELA_TEST_CHILD_HIVE", hive);
        environment.insert("ORVELA_TEST_CHILD_ID", id);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryWriterChild.Run"});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(120000));
        const QByteArray output = process->readAllStandardOutput();
        ASSERT_EQ(process->exitCode(), 0) << output.toStdString();
        ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    const RegistryStore store(RegistryHive::CurrentUser, hive);
    EXPECT_EQ(store.EnumValues(kKey).size(), 2 * kValuesPerWriter + 1);
    for (const char* id : {"A", "B"}) {
        for (int i = 0; i < kValuesPerWriter; ++i) {
            EXPECT_EQ(store.ReadString(kKey, QString("%1-%2").arg(id).arg(i)),
                      QString("value %1 of %2").arg(i).arg(id));
        }
    }
    EXPECT_EQ(store.ReadDword(kKey, "Shared"), uint32_t(kValuesPerWriter - 1));
}
