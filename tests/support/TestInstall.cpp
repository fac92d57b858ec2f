// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/TestInstall.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

// Runs cmake on the folder that contains ORVELA_INSTALL_TREE, waits up to 120 s, and shows the
// command's merged output and error text when the exit code is not 0.
void InstallBuildInto(const QTemporaryDir& prefix)
{
    ASSERT_TRUE(prefix.isValid());
    const QString build = QFileInfo(QStringLiteral(ORVELA_INSTALL_TREE)).absolutePath();
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", build, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
}
