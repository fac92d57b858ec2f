// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/image/Image.h"

// The decoders behind CxImage::LoadImageData. Each takes the whole file in
// memory, checks sizes against the pixel budget before allocating, never
// lets a library abort the process, and on success leaves a 24-bit image
// (transparency composed over black). On failure the image is left empty.
namespace ImageCodecs {

// The type the first bytes announce, ImageTypeUnknown when none matches
// (camera raw files are recognised by trying the raw decoder).
ImageType DetectImageType(const std::uint8_t* data, std::size_t size);

bool DecodeBmp(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, CxImage& image);
// The same from an open file, read from its current position (a file of
// a megabyte and more is read whole with pread, leaving the position).
bool DecodeJpegFile(std::FILE* file, CxImage& image);
// The same at a reduced size where need asks for less than the whole
// picture (see ImageSizeNeed); fullSize receives the picture's own size.
bool DecodeJpegFileReduced(std::FILE* file, CxImage& image, const ImageSizeNeed& need, QSize& fullSize);
// A baseline JPEG held in memory, decoded on the image threads at
// 1/scaleDenom of its size, with the pixels of libjpeg's decode on one
// thread. False, with nothing decoded, for a file it does not take
// (progressive, arithmetic, restart markers, 12 bits, CMYK, too small for
// minBytesPerThread of compressed data per thread) or a damaged one: the
// caller then decodes it on one thread.
// At most `threads` threads take part (0: GetImageThreadCount()).
bool DecodeJpegParallel(const std::uint8_t* data, std::size_t size, int scaleDenom, CxImage& image,
                        std::size_t minBytesPerThread = std::size_t{256} * 1024, int threads = 0);
// The JPEG work budget, from the markers alone: false when the scans would
// cost more than JpegMaxScanPasses passes over the image's blocks, when
// there are more than JpegMaxScans scans, or when a multi-scan file's
// coefficients would take more than JpegMaxCoefficientBytes. The file
// version reads from the current position and returns there.
bool JpegWithinBudget(const std::uint8_t* data, std::size_t size);

// When a JPEG is decoded on several threads: a file of fromBytes and more,
// with at least minBytesPerThread of it for each thread. Set once for the
// process (tests and fuzzers lower it so that small files take that path);
// reads are safe from any thread.
struct JpegParallelLimits
{
    std::size_t fromBytes = std::size_t{1024} * 1024;
    std::size_t minBytesPerThread = std::size_t{256} * 1024;
};
void SetJpegParallelLimits(const JpegParallelLimits& limits);
JpegParallelLimits GetJpegParallelLimits();
bool JpegFileWithinBudget(std::FILE* file);
bool DecodePng(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodeGif(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodeTiff(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodeMng(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodePsd(const std::uint8_t* data, std::size_t size, CxImage& image);
bool DecodeRaw(const std::uint8_t* data, std::size_t size, CxImage& image);

// True when width x height is a size the decoders may allocate.
bool SizeWithinBudget(std::int64_t width, std::int64_t height);

// Test seam: called by the row-by-row decoders (PNG) after each decoded row
// with its number from the top, so a test can change the file on disk in
// the middle of a decode. Null (the default) calls nothing.
void SetRowDecodedHook(void (*hook)(int row));
void RowDecoded(int row);

} // namespace ImageCodecs
