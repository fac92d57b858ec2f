// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// How long a 6000 x 4000 JPEG takes to load on the default image threads
// against one thread, first on the machine as it is, then while other
// processes keep every core busy (busy loops at normal priority, as a
// build or a game would). Loads of both kinds alternate, so that both see
// the same conditions, each kind first in every other round; the medians,
// the best times and their ratios are printed (on a busy machine single
// loads vary by a factor of three or more: the medians need many rounds).
//   jpeg_busy_bench [--busy N] [--rounds N] [--file photo.jpg]
// --busy: the busy processes (default two and a half per core, a load
// average of about 20 on 8 cores); each ends by itself after two minutes
// at the latest, and the bench ends them all when it is done.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "bench/image/BenchInputs.h"
#include "platform/image/Image.h"

namespace {

// Processes that wait on a pipe, then spin until ended (or for two minutes).
class BusyLoops
{
  public:
    explicit BusyLoops(int count)
    {
        // No pipe: the measurement cannot start; no other thread runs yet.
        if (pipe(m_go) != 0)
            std::exit(2); // NOLINT(concurrency-mt-unsafe)
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(m_go[1]);
                char byte;
                if (read(m_go[0], &byte, 1) != 1)
                    _exit(0);
                alarm(120);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
        close(m_go[0]);
    }
    ~BusyLoops() { Stop(); }
    void Start()
    {
        const std::string bytes(m_children.size(), 'g');
        if (write(m_go[1], bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            std::perror("busy loops");
    }
    void Stop()
    {
        for (pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
        m_children.clear();
        if (m_go[1] >= 0)
            close(m_go[1]);
        m_go[1] = -1;
    }

  private:
    int m_go[2] = {-1, -1};
    std::vector<pid_t> m_children;
};

double LoadMs(const QString& path, int threads)
{
    SetImageThreadCount(threads);
    const auto start = std::chrono::steady_clock::now();
    CxImage image;
    if (!image.LoadImageFile(path)) {
        std::fprintf(stderr, "jpeg_busy_bench: %s does not load\n", qPrintable(path));
        // The measurement is void; the decode's threads hold nothing to save.
        std::exit(1); // NOLINT(concurrency-mt-unsafe)
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double LoadAverage()
{
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

void Measure(const char* what, const QString& path, int rounds)
{
    std::vector<double> automatic, one;
    // Each kind first in every other round: neither gains from the order.
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            automatic.push_back(LoadMs(path, 0));
            one.push_back(LoadMs(path, 1));
        } else {
            one.push_back(LoadMs(path, 1));
            automatic.push_back(LoadMs(path, 0));
        }
    }
    const double a = Median(automatic), o = Median(one);
    const double aBest = *std::min_element(automatic.begin(), automatic.end());
    const double oBest = *std::min_element(one.begin(), one.end());
    std::printf("%-26s median: default threads %7.1f ms, one thread %7.1f ms, ratio %.2f; best: %6.1f / %6.1f ms, "
                "ratio %.2f (load average %.1f)\n",
                what, a, o, a / o, aBest, oBest, aBest / oBest, LoadAverage());
}

} // namespace

int main(int argc, char** argv)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    int busy = cores * 5 / 2, rounds = 21;
    QString file;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--busy") == 0)
            busy = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--file") == 0)
            file = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Forked before any image thread exists.
    BusyLoops loops(busy);
    QTemporaryDir dir;
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("photo.jpg"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(EncodeBenchJpeg(MakeBenchPhoto(6000, 4000), 92)) <= 0)
            return 2;
    }
    LoadMs(file, 0); // the file in the page cache, the threads made
    Measure("as the machine is:", file, rounds);
    loops.Start();
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the loops under way
    Measure(qPrintable(QStringLiteral("%1 busy processes:").arg(busy)), file, rounds);
    loops.Stop();
    return 0;
}
