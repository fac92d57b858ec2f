// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela program left running in a session whose screen blanks and
// comes back many times: its memory goes back to where it was after the
// first time, however many times the screen blanked.
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 60000;

void StoreInt(const QString& section, const QString& name, uint32_t value)
{
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteDword(kProductKey + "\\" + section, name, value));
}

// A line of /proc/PID/status as a number ("VmRSS:  91234 kB" gives 91234);
// nullopt once the process is gone.
std::optional<qint64> StatusValue(qint64 pid, const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return std::nullopt;
}

// How many threads of Qt's shared pool the process has now.
int PooledThreads(qint64 pid)
{
    int count = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + "/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

// What tells one write of a file from the next: each whole-file write
// renames a new file over the old one.
std::pair<qint64, qint64> FileStamp(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A photo-like picture (smooth colours with grain), so that decoding and
// composing do the work a real picture makes them do.
QImage GrainyPicture(int w, int h, int seed)
{
    QImage picture(w, h, QImage::Format_RGB32);
    quint32 state = 2463534242u + quint32(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state % 24);
            row[x] =
                qRgb((x * 200 / w + grain + seed * 40) % 256, (y * 200 / h + grain) % 256, (seed * 90 + grain) % 256);
        }
    }
    return picture;
}

} // namespace

// The user's session: three monitors, changes every second with the
// calendar and the information text drawn, and the screen blanked again and
// again (the program makes no change while it is blank). Qt's idle pooled
// threads end sooner than in a session (they wait 30 s there), so that each
// blank here ends them as a long blank does.
TEST(OrvelaOverBlankCycles, ResidentMemoryReturnsToItsLevelAfterTheFirstBlank)
{
    constexpr int kCycles = 8;
    constexpr int kChangesPerCycle = 2;
    // The growth allowed over the level after the first blank: the sizes of
    // the font and pixmap caches and the allocator's small blocks, a few MB.
    // A canvas of the three monitors kept after it was freed is 25 MB.
    constexpr qint64 kAllowedGrowthKb = qint64(12) * 1024;

    TestEnv env;
    XvfbServer x(5760, 1080);
    ASSERT_TRUE(x.IsRunning());
    ASSERT_TRUE(x.AddMonitor("*LEFT", 1920, 1080, 0, 0, "screen"));
    ASSERT_TRUE(x.AddMonitor("MIDDLE", 1920, 1080, 1920, 0));
    ASSERT_TRUE(x.AddMonitor("RIGHT", 1920, 1080, 3840, 0));
    // Only the test blanks the screen.
    ASSERT_EQ(x.Run("xset", {"s", "off"}), 0);

    QByteArray list = "<?xml version=\"1.0\"?>\r\n<Wallpapers>\r\n";
    const QString pictures = env.Root() + "/pictures";
    ASSERT_TRUE(QDir().mkpath(pictures));
    const struct
    {
        const char* name;
        int w, h;
    } files[] = {{"one.jpg", 2400, 1600}, {"two.png", 1600, 1200}, {"three.jpg", 3000, 2000}};
    for (int i = 0; i < int(std::size(files)); ++i) {
        const QString path = pictures + "/" + files[i].name;
        ASSERT_TRUE(GrainyPicture(files[i].w, files[i].h, i).save(path));
        list +=
            "<WallpaperPath><Type>File</Type><DiskPath>" + QFile::encodeName(path) + "</DiskPath></WallpaperPath>\r\n";
    }
    list += "</Wallpapers>\r\n";
    env.WriteFile("home/.local/share/Kestrune/Orvela/Wallpaper Theme Lists/Orvela/Wallpapers.xml", list);
    StoreInt("Settings", "NewVersionsCheckAuto", 0);
    StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
    StoreInt("Wallpapers", "Schedule", 1);
    StoreInt("Wallpapers", "UpdateSecondInterval", 1);
    StoreInt("Wallpapers", "CalendarShow", 1);
    StoreInt("Wallpapers", "InfoShow", 1);
    const QString bitmap = env.DataHome() + "/Kestrune/Orvela/Desktop Wallpaper.bmp";

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("ORVELA_POOLED_THREAD_EXPIRY_MS", "300");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, {"/startup"});
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
    const qint64 pid = program.processId();

    std::vector<qint64> residentKb;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(testing::Message() << "blank " << cycle + 1);
        for (int change = 0; change < kChangesPerCycle; ++change) {
            const auto before = FileStamp(bitmap);
            ASSERT_TRUE(WaitUntil([&] { return FileStamp(bitmap) != before; }, kDeadlineMs))
                << "no change while the screen was on";
        }
        ASSERT_EQ(x.Run("xset", {"s", "activate"}), 0);
        // Blank until the program is quiet: no change for a while (the one
        // under way when the screen blanked has ended) and Qt's idle threads
        // gone. The level is the lowest resident size seen meanwhile.
        qint64 lowest = -1;
        auto stamp = FileStamp(bitmap);
        QElapsedTimer sinceChange;
        sinceChange.start();
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (FileStamp(bitmap) != stamp) {
                    stamp = FileStamp(bitmap);
                    sinceChange.restart();
                }
                const std::optional<qint64> rss = StatusValue(pid, "VmRSS");
                if (rss && (lowest < 0 || *rss < lowest))
                    lowest = *rss;
                return sinceChange.elapsed() > 3000 && PooledThreads(pid) == 0;
            },
            kDeadlineMs))
            << "the program did not come to rest while the screen was blank";
        ASSERT_GT(lowest, 0) << "the program ended";
        residentKb.push_back(lowest);
        ASSERT_EQ(x.Run("xset", {"s", "reset"}), 0);
    }
    program.terminate();
    if (!program.waitForFinished(kDeadlineMs)) {
        program.kill();
        program.waitForFinished(kDeadlineMs);
    }

    QStringList levels;
    for (qint64 kb : residentKb)
        levels << QString::number(kb / 1024);
    const qint64 highest = *std::max_element(residentKb.begin(), residentKb.end());
    EXPECT_LE(highest - residentKb.front(), kAllowedGrowthKb)
        << "resident MB after each blank: " << levels.join(", ").toStdString();
}
