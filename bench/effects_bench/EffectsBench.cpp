// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// effects_bench: time of each wallpaper effect and of the calendar and
// information-text overlays on canvases of one and of three 4K monitors.
// --benchmark_filter=Blur/11520 and so on; SetImageThreadCount follows the
// ORVELA_BENCH_THREADS environment variable (0 or unset: one per core).
#include <cstdlib>
#include <random>

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "engine/effects/WallpaperEffects.h"
#include "engine/overlays/CalendarImage.h"
#include "engine/overlays/InfoText.h"
#include "platform/image/Image.h"

namespace {

// A canvas of noise: every effect does its full work on it.
CxImage NoiseCanvas(int w, int h)
{
    CxImage image;
    image.Create(w, h, 24);
    std::mt19937 gen(12345);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.GetRowBits(y);
        for (int i = 0; i < w * 3; ++i)
            row[i] = std::uint8_t(gen());
    }
    return image;
}

const CxImage& Canvas(int w)
{
    static CxImage four = NoiseCanvas(3840, 2160);
    static CxImage three = NoiseCanvas(11520, 2160);
    return w == 3840 ? four : three;
}

void Effect(benchmark::State& state, int type)
{
    const int w = int(state.range(0));
    const int h = 2160;
    CxImage canvas = Canvas(w);
    const EffectPixels pixels = EffectPixelsOf(canvas);
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        ApplyWallpaperEffect(pixels, type);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
}

void Calendar(benchmark::State& state)
{
    CxImage canvas = Canvas(11520);
    const EdgeRect r = ComputeCalendarRect(EdgeRect{0, 0, 3840, 2160}, 0.75f, 0.75f, 0.75f);
    // The loop variable only counts the timed rounds.
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores)
        DrawCalendar(canvas, r.left, r.top, r.right, r.bottom, 1424000000);
}

void InfoText(benchmark::State& state)
{
    CxImage canvas = Canvas(11520);
    // The loop variable only counts the timed rounds.
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores)
        DrawInfoText(EdgeRect{3840, 0, 7680, 2160}, QStringLiteral("Mountain lake at dawn"), canvas,
                     QStringLiteral("Arial"), 1.0f, 1, true, 0.25f, 0, 0.1f);
}

} // namespace

#define EFFECT_BENCH(name, type)                                                                                       \
    void name(benchmark::State& state)                                                                                 \
    {                                                                                                                  \
        Effect(state, type);                                                                                           \
    }                                                                                                                  \
    BENCHMARK(name)->Arg(3840)->Arg(11520)->Unit(benchmark::kMillisecond)->UseRealTime()

EFFECT_BENCH(Blur, 1);
EFFECT_BENCH(Chessboard, 2);
EFFECT_BENCH(Interlace, 3);
EFFECT_BENCH(Mirror, 4);
EFFECT_BENCH(Monochrome, 5);
EFFECT_BENCH(Negative, 6);
EFFECT_BENCH(Pixelate, 7);
EFFECT_BENCH(Ripples, 8);
EFFECT_BENCH(RotateRGB1, 9);
EFFECT_BENCH(RotateRGB2, 10);
EFFECT_BENCH(Saturate, 11);
EFFECT_BENCH(Tiles, 12);
EFFECT_BENCH(Weave, 13);
BENCHMARK(Calendar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InfoText)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Nothing sets the environment once the program runs.
    if (const char* threads = std::getenv("ORVELA_BENCH_THREADS")) // NOLINT(concurrency-mt-unsafe)
        SetImageThreadCount(std::atoi(threads));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
