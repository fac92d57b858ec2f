// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

// Installs the build into prefix as scripts/install does (cmake --install of
// the build folder), for the tests of the installed product: a prefix that
// is no folder, or an installation that fails, is a fatal GoogleTest failure
// of the caller's test (or test suite's set-up).
void InstallBuildInto(const QTemporaryDir& prefix);

// A test suite whose tests share one installation of the build: made before
// the first of them into a temporary prefix (InstallBuildInto), removed after
// the last. Base is ::testing::Test or a ::testing::TestWithParam.
template <typename Base = ::testing::Test> class InstalledBuildSuite : public Base
{
  protected:
    static void SetUpTestSuite()
    {
        s_prefix = new QTemporaryDir();
        InstallBuildInto(*s_prefix);
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    // The prefix the build is installed into.
    static QString Prefix() { return s_prefix->path(); }

  private:
    static inline QTemporaryDir* s_prefix = nullptr;
};
