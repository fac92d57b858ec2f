// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Image files from outside that try to hang, crash or stall the reader: a
// FIFO or device in place of a file, a file truncated while it is decoded,
// a looping animation, and JPEG files whose scans or coefficients cost far
// more than their pixels. Each load runs in a child process, so a hang is a
// failed check with a generous bound and a signal is a failed check too,
// never the end of the test program.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/platform/image/ImageFileBytes.h"
#include "tests/platform/image/ImageTestUtil.h"
#include "tests/support/TestWait.h"

namespace {

// How a child process running one load ended.
struct ChildResult
{
    bool finished = false; // within the bound
    int signal = 0;        // the signal that ended it, 0 for a normal end
    int exitCode = -1;     // 0: the load succeeded, 1: it failed
};

// Runs `load` in a child process and waits at most `seconds` for it (a
// generous bound: the loads here take milliseconds once they are bounded).
ChildResult RunLoad(const std::function<bool()>& load, int seconds = 20)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(load() ? 0 : 1);
    ChildResult result;
    if (pid < 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.finished = true;
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

QImage Noise(int w, int h, unsigned seed)
{
    QImage picture(w, h, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(int(random() & 0xFF), int(random() & 0xFF), int(random() & 0xFF));
    }
    return picture;
}

// The path the truncating hook below cuts short.
QByteArray g_truncateTarget;

void TruncateAfterTheFirstRows(int row)
{
    // A truncate that failed would leave the file whole and the test proving nothing.
    if (row == 8 && ::truncate(g_truncateTarget.constData(), 0) != 0)
        ADD_FAILURE() << "cannot truncate " << g_truncateTarget.constData();
}

} // namespace

TEST(ImageHostileInput, FilesThatAreNotRegularFilesFailAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.png")));
    // A FIFO with no writer would block a plain open for ever; a device
    // gives endless bytes.
    for (const QString& path : {fifo, dir.filePath("folder.png"), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const ChildResult result = RunLoad([&] {
            CxImage image;
            return image.LoadImageFile(path, GetImageTypeFromExtension(path));
        });
        ASSERT_TRUE(result.finished) << "the load did not return";
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(ImageHostileInput, APngTruncatedWhileItIsDecodedIsNoSignal)
{
    // Incompressible pixels: the file spans many pages, so a decoder that
    // read a mapping of it would touch pages past the new end.
    const QImage picture = Noise(512, 512, 7);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    ASSERT_GT(png.size(), 256 * 1024);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "download.png", png);
    g_truncateTarget = QFile::encodeName(path);

    CxImage expected;
    ASSERT_TRUE(
        expected.LoadImageData(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size())));
    const ChildResult result = RunLoad([&] {
        // Another program cuts the file to nothing after the first rows.
        ImageCodecs::SetRowDecodedHook(TruncateAfterTheFirstRows);
        CxImage image;
        const bool loaded = image.LoadImageFile(path, ImageTypePng);
        // What was read is decoded whole, or the load fails: never a torn image.
        return loaded ? bool(SameImage(image, expected)) : true;
    });
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.signal, 0) << "the process ended with signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QFileInfo(path).size(), 0) << "the hook did not run";
}

TEST(ImageHostileInput, ALoopingAnimationGivesItsFirstFrameAndEnds)
{
    // What `convert a.png b.png -delay 10 -loop 0 x.mng` writes: no tick
    // rate, a TERM chunk that repeats the frames for ever, two frames.
    QByteArray mhdr;
    for (std::uint32_t v : {8u, 8u, 0u, 0u, 0u, 0u, 3u})
        Be32(mhdr, v);
    const QByteArray term("\x03\x00\x00\x00\x00\x00\x7F\xFF\xFF\xFF", 10);
    const QByteArray mng = QByteArray("\x8AMNG\r\n\x1A\n", 8) + Chunk("MHDR", mhdr) + Chunk("TERM", term) +
                           PngChunks(8, 8, 255, 0, 0) + PngChunks(8, 8, 0, 0, 255) + Chunk("MEND", {});
    QTemporaryDir dir;
    // Named .png: the content chooses the decoder.
    for (const char* name : {"loop.mng", "loop.png"}) {
        SCOPED_TRACE(name);
        const QString path = WriteFile(dir, name, mng);
        const ChildResult result = RunLoad([&] {
            CxImage image;
            return image.LoadImageFile(path, GetImageTypeFromExtension(path)) &&
                   image.GetDecodedType() == ImageTypeMng && image.GetImageWidth() == 8 &&
                   AllPixelsNear(image, 255, 0, 0);
        });
        ASSERT_TRUE(result.finished) << "the animation kept the decoder busy";
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 0) << "not the first frame";
    }
}

TEST(ImageHostileInput, JpegFilesThatCostFarMoreThanTheirPixelsAreRefusedBeforeDecoding)
{
    const QByteArray progressive = EncodeJpeg(Noise(256, 256, 3), true);
    const auto* data = reinterpret_cast<const std::uint8_t*>(progressive.constData());
    CxImage image;
    ASSERT_TRUE(image.LoadImageData(data, std::size_t(progressive.size())));
    ASSERT_TRUE(ImageCodecs::JpegWithinBudget(data, std::size_t(progressive.size())));

    // 1. The last scan repeated: each copy is one more pass over the image.
    QByteArray manyScans;
    ASSERT_NO_FATAL_FAILURE(RepeatLastScan(progressive, 100, manyScans));

    // 2. A progressive frame header claiming 15000 x 15000: within the pixel
    // budget, but its coefficients alone would take about 650 MB.
    QByteArray huge = progressive;
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) {
        huge[sof + i] = char(15000 >> 8);
        huge[sof + i + 1] = char(15000 & 0xFF);
    }

    QTemporaryDir dir;
    // The walk over a file reads it in blocks: it must judge every file as
    // the walk over the same bytes in memory does, markers across a block
    // edge included, and leave the file where it found it.
    const auto fileWithinBudget = [](const QString& path) {
        std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!file)
            return false;
        const bool within = ImageCodecs::JpegFileWithinBudget(file);
        const bool rewound = std::ftell(file) == 0;
        std::fclose(file);
        EXPECT_TRUE(rewound);
        return within;
    };
    for (const auto& [name, bytes] : {std::pair{"many-scans.jpg", manyScans}, std::pair{"huge.jpg", huge}}) {
        SCOPED_TRACE(name);
        const auto* hostile = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        EXPECT_FALSE(ImageCodecs::JpegWithinBudget(hostile, std::size_t(bytes.size())));
        EXPECT_FALSE(image.LoadImageData(hostile, std::size_t(bytes.size())));
        const QString path = WriteFile(dir, name, bytes);
        EXPECT_FALSE(fileWithinBudget(path));
        const ChildResult result = RunLoad([&] {
            CxImage loaded;
            return loaded.LoadImageFile(path, ImageTypeJpeg);
        });
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 1);
    }
    // A baseline photo of the same size passes, from memory and from a file.
    const QByteArray baseline = EncodeJpeg(Noise(256, 256, 4), false);
    EXPECT_TRUE(ImageCodecs::JpegWithinBudget(reinterpret_cast<const std::uint8_t*>(baseline.constData()),
                                              std::size_t(baseline.size())));
    EXPECT_TRUE(image.LoadImageFile(WriteFile(dir, "baseline.jpg", baseline), ImageTypeJpeg));
    EXPECT_EQ(image.GetImageWidth(), 256);
    EXPECT_TRUE(fileWithinBudget(WriteFile(dir, "baseline.jpg", baseline)));
    // Photos of several hundred kilobytes, many blocks of the file walk.
    for (const bool isProgressive : {false, true}) {
        SCOPED_TRACE(isProgressive ? "progressive photo" : "baseline photo");
        const QByteArray photo = EncodeJpeg(Noise(1200, 800, 5), isProgressive);
        ASSERT_GT(photo.size(), 4 * 64 * 1024);
        EXPECT_TRUE(fileWithinBudget(WriteFile(dir, "photo.jpg", photo)));
    }
}

TEST(ImageHostileInput, ABitmapSaveKilledAtAnyMomentKeepsTheFileAndLeavesNoTemporaryFileForLong)
{
    CxImage wallpaper;
    ASSERT_TRUE(wallpaper.Create(2000, 1500));
    std::memset(wallpaper.GetBits(), 0x5A, wallpaper.GetBitsSize());
    QTemporaryDir dir;
    const QString path = dir.filePath("Desktop Wallpaper.bmp");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;)
                wallpaper.SaveImageFile(path, ImageTypeBmp);
        }
        ASSERT_GT(pid, 0);
        ASSERT_EVENTUALLY(QFileInfo::exists(path), 20000);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 3571));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The kill may land between the naming of the finished file and
        // its rename (two system calls in a row): its temporary file is
        // then the only other entry, and the next save removes it.
        const auto entries = [&dir] {
            return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList afterKill = entries();
        ASSERT_TRUE(afterKill.contains("Desktop Wallpaper.bmp"));
        EXPECT_LE(afterKill.size(), 2) << afterKill.join(", ").toStdString();
        CxImage saved;
        ASSERT_TRUE(saved.LoadImageFile(path, ImageTypeBmp));
        EXPECT_TRUE(SameImage(saved, wallpaper));
        ASSERT_TRUE(wallpaper.SaveImageFile(path, ImageTypeBmp));
        EXPECT_EQ(entries(), QStringList{"Desktop Wallpaper.bmp"});
    }
}
