// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/LargeBlock.h"

#include "platform/image/ParallelRows.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPopulateChunk = 2 * kHugePage;

std::size_t PageRounded(std::size_t size)
{
    return (size + kPage - 1) & ~(kPage - 1);
}

struct Mapping
{
    void* block;
    std::size_t size;
};

void UnmapImageBlock(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    UnmapLargeBlock(mapping->block, mapping->size);
    delete mapping;
}

} // namespace

void* MapLargeBlock(std::size_t size, bool populate)
{
    const std::size_t length = PageRounded(size == 0 ? 1 : size);
    // Map a huge page more than asked, keep the aligned part, give back
    // the rest at both ends.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<std::uint8_t*>(mapped);
    auto* block =
        reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    if (block > base)
        munmap(base, std::size_t(block - base));
    const std::uint8_t* end = base + length + kHugePage;
    if (block + length < end)
        munmap(block + length, std::size_t(end - (block + length)));
    // Advice only: a kernel without it leaves the block as it is.
    madvise(block, length, MADV_HUGEPAGE);
    if (populate) {
        // Made by the image threads, a few huge pages each: where the
        // system has no free huge page at hand a page costs a fault and
        // clearing, and the threads share that work.
        const int chunks = int((length + kPopulateChunk - 1) / kPopulateChunk);
        ParallelRows(chunks, 1, [&](int first, int last) {
            const std::size_t from = std::size_t(first) * kPopulateChunk;
            const std::size_t to = std::min(length, std::size_t(last) * kPopulateChunk);
            if (madvise(block + from, to - from, MADV_POPULATE_WRITE) != 0) {
                // Older kernels: one write per page makes them just the same.
                for (std::size_t offset = from; offset < to; offset += kPage)
                    block[offset] = 0;
            }
        });
    }
    return block;
}

void UnmapLargeBlock(void* block, std::size_t size)
{
    if (block)
        munmap(block, PageRounded(size == 0 ? 1 : size));
}

QImage NewMappedImage(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0)
        return {};
    // Rows padded to 4 bytes, as QImage pads its own.
    const auto rowBits = std::uint64_t(width) * std::uint64_t(depth);
    const std::uint64_t stride = ((rowBits + 31) / 32) * 4;
    if (stride > std::uint64_t(INT_MAX) || stride * std::uint64_t(height) > std::uint64_t(PTRDIFF_MAX) / 2)
        return {};
    const auto size = std::size_t(stride * std::uint64_t(height));
    auto* mapping = new (std::nothrow) Mapping{nullptr, size};
    if (!mapping)
        return {};
    try {
        mapping->block = MapLargeBlock(size, true);
    } catch (const std::bad_alloc&) {
        delete mapping;
        return {};
    }
    QImage image(static_cast<uchar*>(mapping->block), width, height, qsizetype(stride), format, UnmapImageBlock,
                 mapping);
    if (image.isNull())
        UnmapImageBlock(mapping);
    return image;
}
