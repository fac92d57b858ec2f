// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// A mutation step for the JPEG harnesses that knows the segments: it
// changes a field of the frame (SOF), the scan header (SOS), a Huffman
// (DHT) or quantisation table (DQT) or the restart interval (DRI) to a
// value a decoder must weigh (a sampling factor from 0 to 5, a component
// count, a table id past the last, a size of 0 or 65535), adds or drops a
// restart interval, or cuts or overwrites the end of the scan. Byte-level
// mutation alone seldom keeps a file valid enough to reach the decode
// behind the headers. Half the time, and for anything that is no JPEG,
// libFuzzer's own mutation runs instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace JpegMutator {

struct Segment
{
    std::uint8_t marker = 0;
    std::size_t start = 0;  // the 0xFF of its marker
    std::size_t body = 0;   // first byte after the length
    std::size_t length = 0; // body bytes, as the length field says
};

// The segments up to and with the first scan header; the scan's data runs
// from the end of the last one.
inline std::vector<Segment> SegmentsOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<Segment> segments;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return segments;
    std::size_t p = 2;
    while (p + 4 <= size && data[p] == 0xFF) {
        const std::uint8_t marker = data[p + 1];
        const std::size_t length = std::size_t(data[p + 2]) << 8 | data[p + 3];
        if (length < 2 || p + 2 + length > size)
            break;
        segments.push_back({marker, p, p + 4, length - 2});
        p += 2 + length;
        if (marker == 0xDA)
            break;
    }
    return segments;
}

// A value a decoder must weigh for a field of `bits` bits: the edges and
// their neighbours more often than the rest.
inline unsigned EdgeValue(unsigned random, int bits)
{
    const unsigned top = (1u << bits) - 1;
    const unsigned edges[] = {0, 1, 2, 3, 4, 5, top, top - 1, top / 2, top / 2 + 1};
    return random % 3 ? edges[(random >> 2) % 10] & top : (random >> 2) & top;
}

inline void Put16(std::uint8_t* at, unsigned value)
{
    at[0] = std::uint8_t(value >> 8);
    at[1] = std::uint8_t(value);
}

// Changes one field of the segment in place; false when it has none.
inline bool MutateField(std::uint8_t* data, const Segment& s, std::minstd_rand& rng)
{
    std::uint8_t* b = data + s.body;
    const std::size_t n = s.length;
    const unsigned random = unsigned(rng()), r = unsigned(rng());
    switch (s.marker) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3: {
        if (n < 6)
            return false;
        const std::size_t components = (n - 6) / 3;
        switch (random % 6) {
        case 0:
            b[0] = std::uint8_t(r % 2 ? 8 : EdgeValue(r, 8)); // precision
            return true;
        case 1:
            Put16(b + 1, EdgeValue(r, 16)); // height
            return true;
        case 2:
            Put16(b + 3, EdgeValue(r, 16)); // width
            return true;
        case 3:
            b[5] = std::uint8_t(EdgeValue(r, 3)); // component count
            return true;
        default:
            if (components == 0)
                return false;
            {
                // A sampling factor (0 to 5 mostly), a component id or its
                // quantisation table.
                std::uint8_t* c = b + 6 + (r % components) * 3;
                const unsigned which = (r >> 8) % 4;
                const unsigned factor = (r >> 10) % 8 < 6 ? (r >> 10) % 6 : EdgeValue(r >> 13, 4);
                if (which == 0)
                    c[1] = std::uint8_t(factor << 4 | (c[1] & 15));
                else if (which == 1)
                    c[1] = std::uint8_t((c[1] & 0xF0) | factor);
                else if (which == 2)
                    c[0] = std::uint8_t(EdgeValue(r >> 13, 8));
                else
                    c[2] = std::uint8_t(EdgeValue(r >> 13, 2));
            }
            return true;
        }
    }
    case 0xDA: {
        if (n < 1)
            return false;
        const std::size_t components = n >= 4 ? (n - 4) / 2 : 0;
        switch (random % 5) {
        case 0:
            b[0] = std::uint8_t(EdgeValue(r, 3)); // component count
            return true;
        case 1:
            if (components == 0)
                return false;
            b[1 + (r % components) * 2] = std::uint8_t(EdgeValue(r >> 8, 8)); // component id
            return true;
        case 2:
            if (components == 0)
                return false;
            b[2 + (r % components) * 2] = std::uint8_t(EdgeValue(r >> 8, 8)); // DC and AC table ids
            return true;
        default:
            if (n < 3)
                return false;
            // Spectral selection start and end, successive approximation.
            b[n - 3 + (r % 3)] = std::uint8_t(r % 2 ? EdgeValue(r >> 8, 6) : EdgeValue(r >> 8, 8));
            return true;
        }
    }
    case 0xC4: {
        if (n < 17)
            return false;
        switch (random % 3) {
        case 0:
            b[0] = std::uint8_t(EdgeValue(r, 2) << 4 | EdgeValue(r >> 8, 3)); // class and id
            return true;
        case 1:
            b[1 + r % 16] = std::uint8_t(EdgeValue(r >> 8, 8)); // codes of one length
            return true;
        default:
            if (n == 17)
                return false;
            b[17 + r % (n - 17)] = std::uint8_t(EdgeValue(r >> 8, 8)); // a symbol
            return true;
        }
    }
    case 0xDB:
        if (n < 1)
            return false;
        if (random % 2)
            b[0] = std::uint8_t(EdgeValue(r, 1) << 4 | EdgeValue(r >> 8, 3)); // precision and id
        else
            b[r % n] = std::uint8_t(EdgeValue(r >> 8, 8)); // a step, 0 too
        return true;
    case 0xDD:
        if (n < 2)
            return false;
        Put16(b, EdgeValue(r, 16));
        return true;
    default:
        return false;
    }
}

// One structural mutation of a JPEG; the new size, 0 when none applied.
inline std::size_t Mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    const std::vector<Segment> segments = SegmentsOf(data, size);
    if (segments.empty())
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::minstd_rand rng(seed);
    const unsigned choice = unsigned(rng()), r = unsigned(rng());
    switch (choice % 8) {
    case 0: {
        // A restart interval before the first scan header, or another
        // value for the one there.
        std::size_t at = segments.back().start;
        const std::uint8_t dri[] = {
            0xFF, 0xDD, 0x00, 0x04, std::uint8_t(EdgeValue(r, 16) >> 8), std::uint8_t(EdgeValue(r, 16))};
        bytes.insert(bytes.begin() + std::ptrdiff_t(at), dri, dri + sizeof dri);
        break;
    }
    case 1: {
        // A segment dropped.
        const Segment& s = segments[r % segments.size()];
        bytes.erase(bytes.begin() + std::ptrdiff_t(s.start), bytes.begin() + std::ptrdiff_t(s.body + s.length));
        break;
    }
    case 2: {
        // The end of the file: cut in the scan's data, or its last bytes
        // (the end of image marker) overwritten with zeros or text.
        const std::size_t scanStart = segments.back().body + segments.back().length;
        if (scanStart >= bytes.size())
            return 0;
        const std::size_t scan = bytes.size() - scanStart;
        if (r % 3 == 0) {
            bytes.resize(scanStart + (r >> 2) % scan);
        } else if (bytes.size() >= 2) {
            bytes.resize(bytes.size() - 2);
            static const char kText[] = "\0\0end of picture\n";
            const std::size_t length = r % 3 == 1 ? 2 : sizeof kText - 1;
            bytes.insert(bytes.end(), kText, kText + length);
        }
        break;
    }
    default: {
        // A field of a frame, scan, table or restart segment.
        std::vector<const Segment*> fielded;
        for (const Segment& s : segments)
            if ((s.marker >= 0xC0 && s.marker <= 0xC4) || s.marker == 0xDA || s.marker == 0xDB || s.marker == 0xDD)
                fielded.push_back(&s);
        if (fielded.empty() || !MutateField(bytes.data(), *fielded[r % fielded.size()], rng))
            return 0;
        break;
    }
    }
    if (bytes.size() > maxSize)
        return 0;
    std::memcpy(data, bytes.data(), bytes.size());
    return bytes.size();
}

// The custom mutator's body: structural half the time, else libFuzzer's.
inline std::size_t CustomMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    if (seed % 2 == 0) {
        const std::size_t mutated = Mutate(data, size, maxSize, seed >> 1);
        if (mutated > 0)
            return mutated;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

} // namespace JpegMutator
