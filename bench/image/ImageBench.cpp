// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The image class on wallpaper-sized work: a 24-megapixel photo decoded and
// shrunk to one or three 1080p monitors, a small picture enlarged to 4K, a
// framed photo turned, and the canvas written as a BMP.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/image/BenchInputs.h"
#include "platform/image/Image.h"

namespace {

const CxImage& Photo24()
{
    static const CxImage photo = MakeBenchPhoto(6000, 4000);
    return photo;
}

const QByteArray& Photo24Jpeg()
{
    static const QByteArray jpeg = EncodeBenchJpeg(Photo24(), 90);
    return jpeg;
}

void BM_DecodeJpeg24MP(benchmark::State& state)
{
    const QByteArray& jpeg = Photo24Jpeg();
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        CxImage image;
        const bool ok = image.LoadImageData(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                            std::size_t(jpeg.size()), ImageTypeJpeg);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * 24'000'000);
}
BENCHMARK(BM_DecodeJpeg24MP)->Unit(benchmark::kMillisecond);

void BM_DecodeBmp24MP(benchmark::State& state)
{
    const QByteArray bmp = Photo24().EncodeBmp();
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        CxImage image;
        const bool ok = image.LoadImageData(reinterpret_cast<const std::uint8_t*>(bmp.constData()),
                                            std::size_t(bmp.size()), ImageTypeBmp);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_DecodeBmp24MP)->Unit(benchmark::kMillisecond);

// Args: source width, height, target width, height, mode.
void BM_Resample(benchmark::State& state)
{
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const CxImage source = (sw == 6000) ? Photo24() : MakeBenchPhoto(sw, sh);
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        CxImage image = source;
        state.ResumeTiming();
        image.ResampleImage(int(state.range(2)), int(state.range(3)), int(state.range(4)));
        benchmark::DoNotOptimize(image.GetBits());
    }
}
BENCHMARK(BM_Resample)
    ->ArgNames({"sw", "sh", "tw", "th", "mode"})
    ->Args({6000, 4000, 1920, 1080, 0})
    ->Args({6000, 4000, 5760, 1080, 0})
    ->Args({800, 600, 3840, 2160, 0})
    ->Args({6000, 4000, 1920, 1080, 1})
    ->Args({6000, 4000, 5760, 1080, 1})
    ->Args({800, 600, 3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

// A collage photo (a third of a 1080p canvas, framed) turned by a free
// angle, and a 24-megapixel photo turned by a quarter.
void BM_Rotate(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const CxImage source = (w == 6000) ? Photo24() : MakeBenchPhoto(w, h);
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        CxImage image = source;
        state.ResumeTiming();
        image.RotateImage(float(state.range(2)));
        benchmark::DoNotOptimize(image.GetBits());
    }
}
BENCHMARK(BM_Rotate)
    ->ArgNames({"w", "h", "deg"})
    ->Args({464, 356, -23})
    ->Args({5760, 1080, 17})
    ->Args({6000, 4000, 90})
    ->Unit(benchmark::kMillisecond);

void BM_SaveBmp(benchmark::State& state)
{
    const CxImage canvas = MakeBenchPhoto(int(state.range(0)), int(state.range(1)));
    QTemporaryDir dir;
    const QString path = dir.filePath("Desktop Wallpaper.bmp");
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        const bool ok = canvas.SaveImageFile(path, ImageTypeBmp);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SaveBmp)->Args({5760, 1080})->Args({11520, 2160})->Unit(benchmark::kMillisecond);

// The effects read the canvas into the pixel matrix and write it back once
// per application of the effect list.
void BM_PixelMatrixRoundTrip(benchmark::State& state)
{
    CxImage canvas = MakeBenchPhoto(int(state.range(0)), int(state.range(1)));
    PixelMatrix matrix = AllocPixelMatrix(canvas.GetImageWidth(), canvas.GetImageHeight());
    // The loop variable only counts the timed rounds.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        ReadPixelMatrix(canvas, matrix, canvas.GetImageWidth(), canvas.GetImageHeight());
        WritePixelMatrix(canvas, matrix, canvas.GetImageWidth(), canvas.GetImageHeight());
        benchmark::DoNotOptimize(canvas.GetBits());
    }
}
BENCHMARK(BM_PixelMatrixRoundTrip)->Args({5760, 1080})->Args({11520, 2160})->Unit(benchmark::kMillisecond);

} // namespace

// ORVELA_IMAGE_THREADS=n runs the image operations on n threads (default:
// one per core), to see the single-core cost beside the parallel one.
int main(int argc, char** argv)
{
    // Nothing sets the environment once the program runs.
    if (const char* threads = std::getenv("ORVELA_IMAGE_THREADS")) // NOLINT(concurrency-mt-unsafe)
        SetImageThreadCount(std::atoi(threads));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
