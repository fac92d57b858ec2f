// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// A walk over a JPEG file's markers by libjpeg's own rules, shared by the
// work budget and the decode on several threads so that both see the same
// segments: the file starts with SOI; stray bytes before a marker and fill
// bytes 0xFF are passed over; markers without a length (RSTn, TEM, SOI) are
// handed on alone; the entropy-coded data after each SOS is passed over up
// to the next marker that is neither a stuffed zero nor a restart marker;
// EOI or the end of the bytes ends the walk.
//
// Of each segment only what decoding reads is kept: the whole of the
// tables, frame, scan and restart segments, the identifying bytes of APP0
// (JFIF) and APP14 (Adobe), nothing of other application segments and
// comments, which are passed over however long they are.
class JpegMarkerWalk
{
  public:
    struct Segment
    {
        int marker = 0;
        bool standalone = false;            // no length, no body
        std::size_t bodyLength = 0;         // the whole body, after the length
        const std::uint8_t* body = nullptr; // its first `kept` bytes
        std::size_t kept = 0;
        std::size_t end = 0; // offset just past the segment (memory only)
    };

    enum class End
    {
        NotJpeg,    // no SOI at the start
        EndOfImage, // EOI reached
        EndOfData,  // the bytes ended
        Broken,     // a segment cut short or of an impossible length
        Stopped     // the visitor asked to stop
    };

    // Over a block of memory, or from a file's current position.
    JpegMarkerWalk(const std::uint8_t* data, std::size_t size);
    explicit JpegMarkerWalk(std::FILE* file);

    // Calls visit(const Segment&) for each segment in order; the walk stops
    // where visit returns false.
    template <typename Visit> End Run(Visit&& visit);

    // How many body bytes of a segment are kept.
    static std::size_t KeptBytes(int marker, std::size_t bodyLength);

  private:
    bool Fill();
    int Get()
    {
        if (m_pending >= 0) {
            const int b = m_pending;
            m_pending = -1;
            return b;
        }
        if (m_pos == m_end && !Fill())
            return -1;
        return m_block[m_pos++];
    }
    void Unget(int b) { m_pending = b; }
    int NextFF();
    bool Skip(std::size_t n);
    std::size_t Offset() const { return m_pos - (m_pending >= 0 ? 1 : 0); }

    const std::uint8_t* m_block = nullptr;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::FILE* m_file = nullptr;
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint8_t> m_body;
    int m_pending = -1;
};

template <typename Visit> JpegMarkerWalk::End JpegMarkerWalk::Run(Visit&& visit)
{
    if (Get() != 0xFF || Get() != 0xD8)
        return End::NotJpeg;
    int c = Get();
    for (;;) {
        // The next marker: 0xFF (after any stray bytes and any number of
        // fill bytes), then a code other than zero.
        for (;;) {
            while (c >= 0 && c != 0xFF)
                c = Get();
            while (c == 0xFF)
                c = Get();
            if (c != 0)
                break;
            c = Get();
        }
        if (c < 0)
            return End::EndOfData;
        if (c == 0xD9)
            return End::EndOfImage;
        Segment segment;
        segment.marker = c;
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD8)) {
            segment.standalone = true;
            segment.end = Offset();
            if (!visit(static_cast<const Segment&>(segment)))
                return End::Stopped;
            c = Get();
            continue;
        }
        const int hi = Get(), lo = Get();
        if (hi < 0 || lo < 0)
            return End::Broken;
        const std::size_t length = std::size_t((hi << 8) | lo);
        if (length < 2)
            return End::Broken;
        segment.bodyLength = length - 2;
        segment.kept = KeptBytes(c, segment.bodyLength);
        m_body.resize(segment.kept);
        for (std::size_t i = 0; i < segment.kept; ++i) {
            const int b = Get();
            if (b < 0)
                return End::Broken;
            m_body[i] = std::uint8_t(b);
        }
        if (segment.bodyLength > segment.kept && !Skip(segment.bodyLength - segment.kept))
            return End::Broken;
        segment.body = m_body.data();
        segment.end = Offset();
        if (!visit(static_cast<const Segment&>(segment)))
            return End::Stopped;
        if (c != 0xDA) {
            c = Get();
            continue;
        }
        // The entropy-coded data: up to a 0xFF that is neither a stuffed
        // zero nor a restart marker.
        for (;;) {
            c = NextFF();
            if (c < 0)
                return End::EndOfData;
            int next = Get();
            while (next == 0xFF)
                next = Get();
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                continue;
            if (next < 0)
                return End::EndOfData;
            // A marker: on to the outer loop as "0xFF, code".
            Unget(next);
            c = 0xFF;
            break;
        }
    }
}
