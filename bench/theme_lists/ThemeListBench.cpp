// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Loading a wallpaper theme list of n File entries from its Wallpapers.xml,
// and adding n paths one by one, as the images dialog does for a large
// selection. Both should grow linearly with n. The lists live in a private
// data folder (XDG_DATA_HOME is pointed at a temporary folder).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "engine/themelists/WallpaperThemeList.h"

namespace {

QTemporaryDir& DataHome()
{
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    (void)set;
    return dir;
}

CWallpaperPath Entry(int i)
{
    return CWallpaperPath(WallpaperPathTypeFile,
                          QStringLiteral("/home/user/Pictures/%1/photo-%2.jpg").arg(i % 113).arg(i));
}

void BM_LoadList(benchmark::State& state)
{
    DataHome();
    const int count = int(state.range(0));
    const QString name = QStringLiteral("Bench%1").arg(count);
    {
        CWallpaperThemeList list;
        for (int i = 0; i < count; ++i)
            list.paths.append(Entry(i));
        if (!CreateWallpaperThemeList(name) || !list.SavePaths(name)) {
            state.SkipWithError("the list could not be written");
            return;
        }
    }
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        CWallpaperThemeList list;
        list.LoadPaths(name);
        benchmark::DoNotOptimize(list.paths.size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LoadList)->Arg(10000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AddPaths(benchmark::State& state)
{
    const int count = int(state.range(0));
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        CWallpaperThemeList list;
        for (int i = 0; i < count; ++i)
            list.AddPath(Entry(i));
        benchmark::DoNotOptimize(list.paths.size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AddPaths)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
