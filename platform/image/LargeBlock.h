// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>

#include <QImage>

// Memory for pictures of a megabyte and more, mapped from the system and
// given back when freed, so a program that keeps running does not keep the
// memory of the pictures it once composed.
//
// The block starts on a 2 MiB boundary and asks for transparent huge pages:
// a fresh 4 KiB page costs a fault each, and on a virtual machine a fault
// is expensive (about 3 ms per megabyte measured here, against a twentieth
// of that with huge pages), which made the first write of a decoded photo
// or a canvas cost more than the work done on it. Where the system gives
// no huge pages the block is made of small ones, as before.
//
// With populate, the pages are made at once (for a block about to be filled
// completely); without, they read as zero and take memory when written.
// Throws std::bad_alloc when the system refuses.
void* MapLargeBlock(std::size_t size, bool populate);
void UnmapLargeBlock(void* block, std::size_t size);

// A picture of width x height in format whose pixels lie in such a block,
// not cleared, given back to the system with the last copy of the picture
// (QImage's own buffers come from the heap, where the C library may keep a
// freed picture of this size for good). Null when the size is not valid or
// the system refuses.
QImage NewMappedImage(int width, int height, QImage::Format format);
