// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Deleting a folder tree stops at the edge of its file system: a folder
// mounted inside the tree (a bind mount of the user's other files, a RAM
// disk) keeps everything in it.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/FileSystem.h"
#include "tests/support/TestEnv.h"

namespace {

void Touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
}

// A mount made by the test and taken away again at its end.
class TestMount
{
  public:
    // The reason it could not be made (no privilege in this sandbox), or empty.
    QString Mount(const QString& source, const QString& target, const char* type, unsigned long flags)
    {
        if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), type, flags,
                    nullptr) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        m_target = target;
        return QString();
    }
    ~TestMount()
    {
        if (!m_target.isEmpty())
            ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
    }

  private:
    QString m_target;
};

} // namespace

TEST(TreeRemoval, AFolderMountedInsideKeepsItsFiles)
{
    const struct
    {
        const char* name;
        bool bind; // else a RAM disk (tmpfs)
    } cases[] = {
        // The same file system as the data folder: only the mount tells them apart.
        {"bind mount of a folder elsewhere", true},
        {"tmpfs", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString data = env.DataHome() + "/Kestrune/Orvela";
        const QString mountPoint = data + "/Wallpaper Theme Lists/Holidays/Photos";
        Touch(data + "/Desktop Wallpaper.bmp");
        Touch(data + "/Wallpaper Theme Lists/Holidays/Wallpapers.xml");
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const QString elsewhere = env.Home() + "/Pictures";
        ASSERT_TRUE(QDir().mkpath(elsewhere));

        TestMount mount;
        const QString refused =
            c.bind ? mount.Mount(elsewhere, mountPoint, nullptr, MS_BIND) : mount.Mount("none", mountPoint, "tmpfs", 0);
        if (!refused.isEmpty())
            GTEST_SKIP() << "mounting is not allowed here: " << refused.toStdString();
        Touch(mountPoint + "/lake.jpg");
        Touch(mountPoint + "/2019/sea.jpg");

        EXPECT_FALSE(FileSystem::RemoveTree(data)) << "a tree with a mount inside was reported as all gone";
        EXPECT_TRUE(QFileInfo::exists(mountPoint + "/lake.jpg"));
        EXPECT_TRUE(QFileInfo::exists(mountPoint + "/2019/sea.jpg"));
        if (c.bind) {
            EXPECT_TRUE(QFileInfo::exists(elsewhere + "/lake.jpg"));
            EXPECT_TRUE(QFileInfo::exists(elsewhere + "/2019/sea.jpg"));
        }
        // Everything else of the tree went.
        EXPECT_FALSE(QFileInfo::exists(data + "/Desktop Wallpaper.bmp"));
        EXPECT_FALSE(QFileInfo::exists(data + "/Wallpaper Theme Lists/Holidays/Wallpapers.xml"));
    }
}
