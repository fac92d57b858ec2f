// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A file held in memory, read from the front by a codec library that pulls
// its input through a callback (giflib, libpng): each read copies what is
// asked for, as far as the data go, and never past their end.
class ByteReader
{
  public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t Remaining() const { return m_size - m_pos; }

    // Copies up to `wanted` bytes to out; returns how many it copied.
    std::size_t Read(void* out, std::size_t wanted)
    {
        const std::size_t n = std::min(wanted, Remaining());
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return n;
    }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
