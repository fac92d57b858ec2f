// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/jpeg/JpegMarkerWalk.h"

#include <algorithm>
#include <cstring>

JpegMarkerWalk::JpegMarkerWalk(const std::uint8_t* data, std::size_t size) : m_block(data), m_end(size) {}

// A file is read in blocks of 64 KiB: the walk looks at every byte of the
// entropy-coded data, and a locked getc per byte costs more than the decode
// once the process has other threads.
JpegMarkerWalk::JpegMarkerWalk(std::FILE* file) : m_file(file) {}

std::size_t JpegMarkerWalk::KeptBytes(int marker, std::size_t bodyLength)
{
    switch (marker) {
    case 0xE0: // APP0: "JFIF\0" and what follows it, as libjpeg looks at
        return std::min<std::size_t>(bodyLength, 14);
    case 0xEE: // APP14: "Adobe" and the colour transform
        return std::min<std::size_t>(bodyLength, 12);
    case 0xC4: // DHT
    case 0xCC: // DAC
    case 0xDA: // SOS
    case 0xDB: // DQT
    case 0xDC: // DNL
    case 0xDD: // DRI
        return bodyLength;
    default:
        // Every frame header; nothing of application segments, comments
        // and unknown markers.
        return marker >= 0xC0 && marker <= 0xCF ? bodyLength : 0;
    }
}

bool JpegMarkerWalk::Fill()
{
    if (!m_file)
        return false;
    m_buffer.resize(std::size_t{64} * 1024);
    m_block = m_buffer.data();
    m_pos = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    return m_end > 0;
}

int JpegMarkerWalk::NextFF()
{
    if (m_pending >= 0) {
        const int b = m_pending;
        m_pending = -1;
        if (b == 0xFF)
            return 0xFF;
    }
    for (;;) {
        if (m_pos == m_end && !Fill())
            return -1;
        const void* found = std::memchr(m_block + m_pos, 0xFF, m_end - m_pos);
        if (found) {
            m_pos = std::size_t(static_cast<const std::uint8_t*>(found) - m_block) + 1;
            return 0xFF;
        }
        m_pos = m_end;
    }
}

bool JpegMarkerWalk::Skip(std::size_t n)
{
    if (n == 0)
        return true;
    if (m_pending >= 0) {
        m_pending = -1;
        if (--n == 0)
            return true;
    }
    const std::size_t inBlock = std::min(n, m_end - m_pos);
    m_pos += inBlock;
    n -= inBlock;
    if (n == 0)
        return true;
    if (!m_file)
        return false;
    // Past the end of the file a seek succeeds: the next read then finds
    // nothing, and the walk ends there.
    return std::fseek(m_file, long(n), SEEK_CUR) == 0;
}
