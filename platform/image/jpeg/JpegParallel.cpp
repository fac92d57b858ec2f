// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// A baseline JPEG decoded on several threads.
//
// The entropy-coded data of a JPEG without restart markers is one stream of
// Huffman codes: where a block starts is known only by decoding everything
// before it, which keeps libjpeg on one core (about 130 ms for a 10 MB
// photo at half size). Huffman codes resynchronise, though: a decoder
// started at an arbitrary bit soon falls onto the true code boundaries, and
// from then on it decodes exactly what a decoder started at the beginning
// would.
//
// 1. The data is cut into one piece per thread. Each thread decodes its
//    piece from its first bit (a guess: the first block's DC code) with a
//    small decoder of our own that keeps only what locates the blocks - the
//    bit position, the block within the unit and the coefficient index, the
//    number of units begun and the running DC values - and records its
//    first states.
// 2. Each thread then decodes on past the end of its piece until its state
//    equals a state the next thread recorded at the same bit: from there
//    the next thread's work was right. The counts are then made absolute
//    from the first piece on.
// 3. Each thread finds the first row of units after that point and hands
//    libjpeg a small stream of its own: the file's tables, frame and scan
//    headers (no application segments) with the strip's height, one made-up row of units that brings the DC predictors
//    to their values at that row and ends on the same bit within a byte as the original row starts, then the original
//    bytes from there. libjpeg decodes the strip into its rows of the picture.
//
// Every strip starts one row of units early and ends one row late, so the
// upsampling of subsampled colour sees the same neighbours as in one pass:
// the pixels are identical to libjpeg's sequential decode. Anything this
// does not take (progressive, arithmetic, restart markers, 12 bits, four
// components, odd sampling, damaged data, a resynchronisation not found
// within a bound) makes it give up, and the caller decodes on one thread.
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "platform/image/ParallelRows.h"
#include "platform/image/jpeg/JpegMarkerWalk.h"
#include "platform/image/jpeg/JpegSource.h"

namespace ImageCodecs {

namespace {

// ---------------------------------------------------------------------------
// The file's layout

constexpr int kEndOfBlock = 127;

// What libjpeg takes, checked here before the first pass so that a file it
// would refuse only once it starts decoding never reaches our own decoder:
// at most ten blocks in a unit of an interleaved scan, sides up to 65500.
constexpr int kMaxBlocksInMcu = D_MAX_BLOCKS_IN_MCU;
constexpr int kMaxSide = int(JPEG_MAX_DIMENSION);
// This decoder's own limits: one or three components, each sampled once or
// twice each way (libjpeg takes up to four; those files go to it alone).
constexpr int kMaxComponents = 3;
constexpr int kMaxSampling = 2;
constexpr int kTables = 4;

// How far an AC symbol moves the coefficient index: its run and the
// coefficient itself, 16 zeros for a run of 16, or to the block's end.
constexpr int AdvanceOf(int symbol)
{
    const int run = symbol >> 4, size = symbol & 15;
    return size ? run + 1 : run == 15 ? 16 : kEndOfBlock;
}

struct HuffmanTable
{
    bool defined = false;
    // By the next 9 bits: (code length << 8) | symbol, 0 for longer codes.
    std::array<std::uint16_t, 512> fast{};
    std::array<std::int32_t, 17> maxCode{};     // per length; -1: none
    std::array<std::int32_t, 17> valueOffset{}; // symbol index minus code
    std::array<std::uint8_t, 256> values{};
    // For skipping an AC code with its extra bits, by the next 9 bits:
    // (bits to skip << 7) | coefficients to move on (kEndOfBlock for the
    // end of the block), 0 for longer codes.
    std::array<std::uint16_t, 512> skip{};
    // For writing: per symbol, its code and length (0: not in the table).
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint8_t, 256> length{};
};

struct Layout
{
    int width = 0, height = 0;
    int components = 0;
    std::vector<std::uint8_t> headers; // what the strips decode with
    std::size_t sofHeightOffset = 0;   // the frame's two height bytes in them
    std::size_t entropyStart = 0;      // first byte after the SOS segment
    std::size_t entropyEnd = 0;        // the marker that ends the scan
    int mcusPerRow = 0, mcuRows = 0;
    int mcuHeight = 0; // picture rows per row of units
    int blocksPerMcu = 0;
    std::array<int, kMaxBlocksInMcu> blockComponent{};
    std::array<const HuffmanTable*, kMaxComponents> dcTable{};
    std::array<const HuffmanTable*, kMaxComponents> acTable{};
    std::array<HuffmanTable, kTables> dc{}, ac{};
};

bool BuildTable(const std::uint8_t* counts, const std::uint8_t* symbols, int total, HuffmanTable& table)
{
    table = HuffmanTable{};
    int k = 0;
    std::int32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = counts[len - 1];
        table.valueOffset[std::size_t(len)] = k - code;
        for (int i = 0; i < n; ++i, ++k, ++code) {
            // More codes than the length holds: a broken table.
            if (code >= (1 << len))
                return false;
            const std::uint8_t symbol = symbols[k];
            table.values[std::size_t(k)] = symbol;
            table.code[symbol] = std::uint16_t(code);
            table.length[symbol] = std::uint8_t(len);
            if (len <= 9) {
                const int shift = 9 - len;
                const int size = symbol & 15;
                const int advance = AdvanceOf(symbol);
                for (int fill = 0; fill < (1 << shift); ++fill) {
                    table.fast[std::size_t((code << shift) | fill)] = std::uint16_t((len << 8) | symbol);
                    table.skip[std::size_t((code << shift) | fill)] = std::uint16_t(((len + size) << 7) | advance);
                }
            }
        }
        table.maxCode[std::size_t(len)] = n ? code - 1 : -1;
        code <<= 1;
    }
    table.defined = k == total;
    return table.defined;
}

std::uint16_t Read16(const std::uint8_t* p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

void PutSegment(std::vector<std::uint8_t>& out, int marker, const std::uint8_t* body, std::size_t length)
{
    out.push_back(0xFF);
    out.push_back(std::uint8_t(marker));
    out.push_back(std::uint8_t((length + 2) >> 8));
    out.push_back(std::uint8_t((length + 2) & 0xFF));
    out.insert(out.end(), body, body + length);
}

// What the walk over the headers gathers up to the scan, besides the
// layout itself.
struct Headers
{
    // The frame's components: their ids and sampling factors.
    std::array<int, kMaxComponents> ids{}, h{}, v{};
    bool haveFrame = false, haveScan = false;
    // The last definition of each table before the scan: those are the ones
    // libjpeg decodes with.
    std::array<std::vector<std::uint8_t>, 4> quantisation;
    std::array<std::vector<std::uint8_t>, 8> huffman; // DC 0-3, AC 0-3
    bool jfif = false, adobe = false;
    std::uint8_t adobeTransform = 0;
    std::vector<std::uint8_t> frame, scan; // the segments as the strips get them
};

// The segment readers below take one segment of the walk and return
// whether the walk goes on: false for anything this decoder does not take,
// or that libjpeg would refuse.

// The frame (SOF0, SOF1): the picture's size and its components, 8 bits,
// one or three components sampled 1 or 2 each way, and only one frame.
// Nothing of it is stored before it is known to fit.
bool ReadFrame(const JpegMarkerWalk::Segment& s, Layout& layout, Headers& headers)
{
    const std::uint8_t* segment = s.body;
    const std::size_t body = s.bodyLength;
    if (headers.haveFrame || body < 6 || segment[0] != 8)
        return false;
    const int height = Read16(segment + 1), width = Read16(segment + 3), components = segment[5];
    if ((components != 1 && components != kMaxComponents) || body != 6 + std::size_t(components) * 3 || width == 0 ||
        height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    for (int c = 0; c < components; ++c) {
        const int h = segment[7 + c * 3] >> 4, v = segment[7 + c * 3] & 15;
        if (h < 1 || h > kMaxSampling || v < 1 || v > kMaxSampling)
            return false;
        headers.ids[std::size_t(c)] = segment[6 + c * 3];
        headers.h[std::size_t(c)] = h;
        headers.v[std::size_t(c)] = v;
    }
    layout.height = height;
    layout.width = width;
    layout.components = components;
    headers.frame.clear();
    PutSegment(headers.frame, s.marker, segment, body);
    headers.haveFrame = true;
    return true;
}

// Huffman tables (DHT): each built for the first pass into the layout, and
// kept as it stands for the strips.
bool ReadHuffmanTables(const JpegMarkerWalk::Segment& s, Layout& layout, Headers& headers)
{
    const std::uint8_t* segment = s.body;
    const std::size_t body = s.bodyLength;
    std::size_t p = 0;
    while (p < body) {
        if (p + 17 > body)
            return false;
        const int tableClass = segment[p] >> 4, id = segment[p] & 15;
        if (tableClass > 1 || id >= kTables)
            return false;
        int total = 0;
        for (int i = 0; i < 16; ++i)
            total += segment[p + 1 + std::size_t(i)];
        if (total > 256 || p + 17 + std::size_t(total) > body)
            return false;
        HuffmanTable& table = tableClass == 0 ? layout.dc[std::size_t(id)] : layout.ac[std::size_t(id)];
        if (!BuildTable(segment + p + 1, segment + p + 17, total, table))
            return false;
        headers.huffman[std::size_t(tableClass) * 4 + std::size_t(id)].assign(segment + p, segment + p + 17 + total);
        p += 17 + std::size_t(total);
    }
    return true;
}

// Quantisation tables (DQT), kept for the strips.
bool ReadQuantisationTables(const JpegMarkerWalk::Segment& s, Headers& headers)
{
    const std::uint8_t* segment = s.body;
    const std::size_t body = s.bodyLength;
    std::size_t p = 0;
    while (p < body) {
        const int precision = segment[p] >> 4, id = segment[p] & 15;
        const std::size_t bytes = precision == 0 ? 64 : 128;
        if (precision > 1 || id >= kTables || p + 1 + bytes > body)
            return false;
        headers.quantisation[std::size_t(id)].assign(segment + p, segment + p + 1 + bytes);
        p += 1 + bytes;
    }
    return true;
}

// The scan (SOS): one baseline scan of every component in the frame's
// order, with defined tables and at most ten blocks in a unit (libjpeg
// refuses more, but only once it starts decoding); from it the blocks of a
// unit and the units of the picture. It always ends the walk, as the first
// scan is the whole picture; haveScan tells whether it was taken.
bool ReadScan(const JpegMarkerWalk::Segment& s, Layout& layout, Headers& headers)
{
    const std::uint8_t* segment = s.body;
    const std::size_t body = s.bodyLength;
    if (!headers.haveFrame || body < 1)
        return false;
    const int count = segment[0];
    if (count != layout.components || count < 1 || count > kMaxComponents || body != 4 + std::size_t(count) * 2)
        return false;
    const std::uint8_t* spectral = segment + 1 + std::size_t(count) * 2;
    if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0)
        return false;
    int maxH = 1, maxV = 1;
    for (int c = 0; c < layout.components; ++c) {
        maxH = std::max(maxH, headers.h[std::size_t(c)]);
        maxV = std::max(maxV, headers.v[std::size_t(c)]);
    }
    int blocksPerMcu = 0;
    for (int sc = 0; sc < count; ++sc) {
        const int blocks = count == 1 ? 1 : headers.h[std::size_t(sc)] * headers.v[std::size_t(sc)];
        if (blocksPerMcu + blocks > kMaxBlocksInMcu)
            return false;
        blocksPerMcu += blocks;
    }
    layout.blocksPerMcu = 0;
    for (int sc = 0; sc < count; ++sc) {
        const int id = segment[1 + sc * 2], tables = segment[2 + sc * 2];
        // The scan names the frame's components in the frame's order.
        if (id != headers.ids[std::size_t(sc)] || (tables >> 4) >= kTables || (tables & 15) >= kTables)
            return false;
        const HuffmanTable& dcTable = layout.dc[std::size_t(tables >> 4)];
        const HuffmanTable& acTable = layout.ac[std::size_t(tables & 15)];
        if (!dcTable.defined || !acTable.defined)
            return false;
        layout.dcTable[std::size_t(sc)] = &dcTable;
        layout.acTable[std::size_t(sc)] = &acTable;
        const int blocks = count == 1 ? 1 : headers.h[std::size_t(sc)] * headers.v[std::size_t(sc)];
        for (int b = 0; b < blocks; ++b)
            layout.blockComponent.at(std::size_t(layout.blocksPerMcu++)) = sc;
    }
    if (count == 1) {
        layout.mcusPerRow = (layout.width + 7) / 8;
        layout.mcuRows = (layout.height + 7) / 8;
        layout.mcuHeight = 8;
    } else {
        layout.mcusPerRow = (layout.width + 8 * maxH - 1) / (8 * maxH);
        layout.mcuRows = (layout.height + 8 * maxV - 1) / (8 * maxV);
        layout.mcuHeight = 8 * maxV;
    }
    PutSegment(headers.scan, s.marker, segment, body);
    layout.entropyStart = s.end;
    headers.haveScan = true;
    return false; // the first scan is the whole picture
}

// Any segment of the walk, by its marker.
bool ReadSegment(const JpegMarkerWalk::Segment& s, Layout& layout, Headers& headers)
{
    const std::uint8_t* segment = s.body;
    const std::size_t body = s.bodyLength;
    if (s.standalone)
        return s.marker != 0xD8; // RSTn and TEM are passed over; a second SOI is a fault
    switch (s.marker) {
    case 0xC0:
    case 0xC1:
        return ReadFrame(s, layout, headers);
    case 0xC4:
        return ReadHuffmanTables(s, layout, headers);
    case 0xDB:
        return ReadQuantisationTables(s, headers);
    case 0xDD:
        return body == 2 && Read16(segment) == 0; // restart markers: libjpeg alone
    case 0xE0:
        // libjpeg takes the colour space from the JFIF marker's presence.
        if (s.kept >= 14 && std::memcmp(segment, "JFIF", 5) == 0)
            headers.jfif = true;
        return true;
    case 0xEE:
        // And from the last Adobe marker's colour transform.
        if (s.kept >= 12 && std::memcmp(segment, "Adobe", 5) == 0) {
            headers.adobe = true;
            headers.adobeTransform = segment[11];
        }
        return true;
    case 0xDC: // DNL, which libjpeg passes over in the headers
    case 0xFE: // comments
        return true;
    case 0xDA:
        return ReadScan(s, layout, headers);
    default:
        // Application segments pass; anything else (progressive,
        // lossless, arithmetic, unknown markers) is not for this decoder.
        return s.marker >= 0xE1 && s.marker <= 0xEF;
    }
}

// The strips' headers: canonical JFIF and Adobe markers where the file has
// them (libjpeg reads nothing else of them to decode), the tables, the
// frame and the scan.
void PutStripHeaders(const Headers& headers, Layout& layout)
{
    std::vector<std::uint8_t>& out = layout.headers;
    out = {0xFF, 0xD8};
    if (headers.jfif) {
        const std::uint8_t app0[14] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        PutSegment(out, 0xE0, app0, sizeof app0);
    }
    if (headers.adobe) {
        const std::uint8_t app14[12] = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, headers.adobeTransform};
        PutSegment(out, 0xEE, app14, sizeof app14);
    }
    for (const auto& table : headers.quantisation)
        if (!table.empty())
            PutSegment(out, 0xDB, table.data(), table.size());
    for (const auto& table : headers.huffman)
        if (!table.empty())
            PutSegment(out, 0xC4, table.data(), table.size());
    layout.sofHeightOffset = out.size() + 5;
    out.insert(out.end(), headers.frame.begin(), headers.frame.end());
    out.insert(out.end(), headers.scan.begin(), headers.scan.end());
}

// The headers up to the scan, by the marker walk that the work budget uses;
// false for anything this decoder does not take, or that libjpeg would
// refuse. What the strips are given is rebuilt from them: only what decodes
// the picture (see PutStripHeaders), so that no application segment is
// copied or read again per strip, however many megabytes the file holds of
// them.
bool ParseLayout(const std::uint8_t* data, std::size_t size, Layout& layout)
{
    Headers headers;
    JpegMarkerWalk walk(data, size);
    const JpegMarkerWalk::End end =
        walk.Run([&](const JpegMarkerWalk::Segment& s) { return ReadSegment(s, layout, headers); });
    if (end != JpegMarkerWalk::End::Stopped || !headers.haveScan)
        return false;
    PutStripHeaders(headers, layout);
    return true;
}

// ---------------------------------------------------------------------------
// Reading bits

// Reads the entropy-coded bytes from any offset, dropping the zero byte
// stuffed after each 0xFF. Positions count the bits without stuffing, from
// the start of the scan's data. At the closing marker it reads zeros.
struct BitReader
{
    const std::uint8_t* data = nullptr;
    std::size_t next = 0, end = 0;
    std::uint64_t buffer = 0; // the next bits, first one highest
    int bits = 0;
    std::uint64_t consumed = 0; // the position of the next bit
    std::uint64_t realEnd = UINT64_MAX;

    void Start(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::uint64_t position)
    {
        data = bytes;
        next = from;
        end = to;
        buffer = 0;
        bits = 0;
        consumed = position;
        realEnd = UINT64_MAX;
    }

    std::uint64_t Position() const { return consumed; }
    bool Exhausted() const { return consumed > realEnd; }

    [[gnu::always_inline]] void Refill()
    {
        while (bits <= 56) {
            if (next + 8 <= end) {
                std::uint64_t word;
                std::memcpy(&word, data + next, 8);
                word = __builtin_bswap64(word);
                const std::uint64_t inverted = ~word;
                const bool hasFF = ((inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL) != 0;
                if (!hasFF) {
                    const int take = (64 - bits) / 8;
                    const std::uint64_t part = take == 8 ? word : word >> (64 - 8 * take);
                    buffer |= part << (64 - bits - 8 * take);
                    bits += 8 * take;
                    next += std::size_t(take);
                    continue;
                }
            }
            std::uint64_t byte = 0;
            if (realEnd == UINT64_MAX) {
                if (next >= end) {
                    realEnd = consumed + std::uint64_t(bits);
                } else if (data[next] == 0xFF) {
                    if (next + 1 < end && data[next + 1] == 0x00) {
                        byte = 0xFF;
                        next += 2;
                    } else {
                        realEnd = consumed + std::uint64_t(bits);
                    }
                } else {
                    byte = data[next++];
                }
            }
            buffer |= byte << (56 - bits);
            bits += 8;
        }
    }

    // At least 32 bits at hand: a code and its extra bits take at most 27.
    [[gnu::always_inline]] void Ensure()
    {
        if (bits < 32)
            Refill();
    }

    [[gnu::always_inline]] void Skip(int n)
    {
        buffer <<= n;
        bits -= n;
        consumed += std::uint64_t(n);
    }

    [[gnu::always_inline]] std::uint32_t Take(int n)
    {
        if (n == 0)
            return 0;
        const auto value = std::uint32_t(buffer >> (64 - n));
        Skip(n);
        return value;
    }

    // The next symbol of a table, or -1 when no code matches.
    [[gnu::always_inline]] int Decode(const HuffmanTable& table)
    {
        const std::uint16_t entry = table.fast[std::size_t(buffer >> 55)];
        if (entry) {
            Skip(entry >> 8);
            return entry & 0xFF;
        }
        for (int len = 10; len <= 16; ++len) {
            const auto code = std::int32_t(buffer >> (64 - len));
            if (code <= table.maxCode[std::size_t(len)]) {
                Skip(len);
                // The offset of the length less its first code, plus the code: a
                // small index whose first part may be negative, so summed as int.
                // NOLINTNEXTLINE(bugprone-misplaced-widening-cast)
                return table.values[std::size_t(table.valueOffset[std::size_t(len)] + code)];
            }
        }
        return -1;
    }
};

int Extend(std::uint32_t value, int size)
{
    return size == 0 ? 0 : (value < (1u << (size - 1)) ? int(value) - (1 << size) + 1 : int(value));
}

// ---------------------------------------------------------------------------
// Following the blocks

// Where a decoder stands: before the DC code of a block (coefficient 0) or
// an AC code (1..63), with the units begun before this point and the DC
// values so far (modulo 2^16: only differences of them are ever used).
struct Cursor
{
    BitReader reader;
    int block = 0;
    int coefficient = 0;
    std::uint32_t mcus = 0;
    std::array<std::uint16_t, 3> dc{};
};

// A state recorded for the resynchronisation.
struct Mark
{
    std::uint64_t position = 0;
    std::uint32_t mcus = 0;
    std::array<std::uint16_t, 3> dc{};
    std::uint8_t block = 0;
    std::uint8_t coefficient = 0;
};

Mark MarkOf(const Cursor& cursor)
{
    Mark mark;
    mark.position = cursor.reader.Position();
    mark.mcus = cursor.mcus;
    mark.dc = cursor.dc;
    mark.block = std::uint8_t(cursor.block);
    mark.coefficient = std::uint8_t(cursor.coefficient);
    return mark;
}

struct Reset
{
    std::uint64_t position;
    std::uint32_t mcus;
};

enum class Step
{
    Ok,
    Invalid
};

// Decodes one code. An invalid code (none matches, a DC size over 11, a
// run past the block's end) leaves the cursor at the next block's start,
// one bit on when nothing was read.
Step DecodeOne(const Layout& layout, Cursor& cursor)
{
    BitReader& reader = cursor.reader;
    reader.Ensure();
    const int component = layout.blockComponent[std::size_t(cursor.block)];
    Step result = Step::Ok;
    if (cursor.coefficient == 0) {
        if (cursor.block == 0)
            ++cursor.mcus;
        const int size = reader.Decode(*layout.dcTable[std::size_t(component)]);
        if (size < 0) {
            reader.Skip(1);
            result = Step::Invalid;
        } else if (size > 11) {
            result = Step::Invalid;
        } else {
            cursor.dc[std::size_t(component)] =
                std::uint16_t(cursor.dc[std::size_t(component)] + Extend(reader.Take(size), size));
            cursor.coefficient = 1;
            return Step::Ok;
        }
    } else {
        const int symbol = reader.Decode(*layout.acTable[std::size_t(component)]);
        if (symbol < 0) {
            reader.Skip(1);
            result = Step::Invalid;
        } else {
            const int advance = AdvanceOf(symbol);
            if (advance == kEndOfBlock) {
                cursor.coefficient = 64;
            } else {
                cursor.coefficient += advance;
                if (cursor.coefficient > 64)
                    result = Step::Invalid;
                else
                    reader.Skip(symbol & 15);
            }
        }
        if (result == Step::Ok && cursor.coefficient < 64)
            return Step::Ok;
    }
    cursor.coefficient = 0;
    if (result == Step::Invalid || ++cursor.block == layout.blocksPerMcu)
        cursor.block = 0;
    return result;
}

// A whole block from its start, as DecodeOne would take it code by code,
// with the AC codes and their extra bits skipped in one step where the
// table allows: the first pass spends its time here.
Step DecodeBlock(const Layout& layout, Cursor& cursor)
{
    if (DecodeOne(layout, cursor) == Step::Invalid)
        return Step::Invalid; // the DC code
    // A copy of the reader that nothing else can see stays in registers.
    BitReader reader = cursor.reader;
    const HuffmanTable& ac = *layout.acTable[std::size_t(layout.blockComponent[std::size_t(cursor.block)])];
    bool valid = true;
    for (int k = 1; k < 64;) {
        reader.Ensure();
        const std::uint16_t entry = ac.skip[std::size_t(reader.buffer >> 55)];
        int advance;
        if (entry) {
            reader.Skip(entry >> 7);
            advance = entry & 127;
        } else {
            const int symbol = reader.Decode(ac);
            if (symbol < 0) {
                reader.Skip(1);
                valid = false;
                break;
            }
            reader.Skip(symbol & 15);
            advance = AdvanceOf(symbol);
        }
        if (advance == kEndOfBlock)
            break;
        k += advance;
        if (k > 64) {
            valid = false;
            break;
        }
    }
    cursor.reader = reader;
    cursor.coefficient = 0;
    if (!valid) {
        cursor.block = 0;
        return Step::Invalid;
    }
    if (++cursor.block == layout.blocksPerMcu)
        cursor.block = 0;
    return Step::Ok;
}

// One thread's share of the first pass.
struct Piece
{
    std::size_t byteStart = 0, byteEnd = 0;
    std::uint64_t bitStart = 0;
    std::uint64_t stuffed = 0;     // stuffing bytes in the piece
    std::size_t marker = SIZE_MAX; // the first marker in the piece
    std::vector<Mark> marks;
    std::vector<Reset> resets;
    Cursor end;          // where the first pass stopped
    bool ranOut = false; // the data ended before the piece did
    // Found by the previous piece's thread: the first state this piece's
    // thread got right, and the previous thread's state there.
    bool synced = false;
    Mark syncMark;
    Cursor syncCursor;
    // Added to this piece's counts to make them absolute.
    std::uint32_t mcuOffset = 0;
    std::array<std::uint16_t, 3> dcOffset{};
};

constexpr std::size_t kMarks = 16384;

void FirstPass(const Layout& layout, const std::uint8_t* data, Piece& piece, std::uint64_t stop, bool last)
{
    Cursor& cursor = piece.end;
    cursor = Cursor{};
    cursor.reader.Start(data, piece.byteStart, layout.entropyEnd, piece.bitStart);
    // The first piece starts right and needs no marks; the others record
    // theirs up to their end at most.
    const std::size_t marks = piece.bitStart == 0 ? 0 : kMarks;
    piece.marks.reserve(marks);
    for (std::size_t i = 0; i < marks && !cursor.reader.Exhausted() && (last || cursor.reader.Position() < stop); ++i) {
        piece.marks.push_back(MarkOf(cursor));
        if (DecodeOne(layout, cursor) == Step::Invalid)
            piece.resets.push_back({cursor.reader.Position(), cursor.mcus});
    }
    // On to the stop, checking it at block starts only.
    while (cursor.coefficient != 0 && !cursor.reader.Exhausted())
        if (DecodeOne(layout, cursor) == Step::Invalid)
            piece.resets.push_back({cursor.reader.Position(), cursor.mcus});
    for (;;) {
        if (cursor.reader.Exhausted()) {
            piece.ranOut = !last;
            return;
        }
        if (!last && cursor.reader.Position() >= stop)
            return;
        if (DecodeBlock(layout, cursor) == Step::Invalid)
            piece.resets.push_back({cursor.reader.Position(), cursor.mcus});
    }
}

// Decodes on from where the piece's first pass stopped until its state
// equals one the next piece recorded.
bool Resynchronise(const Layout& layout, Piece& piece, Piece& next)
{
    Cursor cursor = piece.end;
    std::size_t at = 0;
    for (;;) {
        const std::uint64_t position = cursor.reader.Position();
        while (at < next.marks.size() && next.marks[at].position < position)
            ++at;
        if (at == next.marks.size() || cursor.reader.Exhausted())
            return false;
        const Mark& mark = next.marks[at];
        if (mark.position == position && mark.block == cursor.block && mark.coefficient == cursor.coefficient) {
            next.synced = true;
            next.syncMark = mark;
            next.syncCursor = cursor;
            return true;
        }
        if (DecodeOne(layout, cursor) == Step::Invalid)
            return false;
    }
}

// From a true state, the start of the next row of units: the cursor is
// left there.
bool FindRowStart(const Layout& layout, Cursor& cursor)
{
    while (cursor.coefficient != 0)
        if (cursor.reader.Exhausted() || DecodeOne(layout, cursor) == Step::Invalid)
            return false;
    for (;;) {
        if (cursor.reader.Exhausted())
            return false;
        if (cursor.block == 0 && cursor.mcus % std::uint32_t(layout.mcusPerRow) == 0)
            return true;
        if (DecodeBlock(layout, cursor) == Step::Invalid)
            return false;
    }
}

// ---------------------------------------------------------------------------
// Writing the made-up row

struct BitWriter
{
    std::vector<std::uint8_t>& out;
    std::uint64_t pending = 0;
    int count = 0;

    void Put(std::uint32_t value, int n)
    {
        if (n == 0)
            return;
        pending = (pending << n) | (value & ((1u << n) - 1));
        count += n;
        while (count >= 8) {
            const auto byte = std::uint8_t(pending >> (count - 8));
            out.push_back(byte);
            if (byte == 0xFF)
                out.push_back(0x00);
            count -= 8;
        }
        pending &= (std::uint64_t(1) << count) - 1;
    }
};

int SizeOf(int value)
{
    int magnitude = value < 0 ? -value : value, size = 0;
    while (magnitude) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

// The DC differences that bring a predictor from 0 to target over `blocks`
// blocks with the sizes the table can code; empty when it cannot.
bool PlanDc(const HuffmanTable& table, int target, int blocks, std::vector<int>& steps)
{
    steps.assign(std::size_t(blocks), 0);
    int remaining = target;
    for (int b = 0; b < blocks && remaining != 0; ++b) {
        int size = std::min(SizeOf(remaining), 11);
        while (size > 0 && !table.length[std::size_t(size)])
            --size;
        int step;
        if (size > 0) {
            const int most = (1 << size) - 1;
            const int magnitude = std::min(remaining < 0 ? -remaining : remaining, most);
            step = remaining < 0 ? -magnitude : magnitude;
        } else {
            // Only larger sizes: overshoot by the least of the next one.
            size = SizeOf(remaining) + 1;
            while (size <= 11 && !table.length[std::size_t(size)])
                ++size;
            if (size > 11)
                return false;
            step = remaining < 0 ? -(1 << (size - 1)) : (1 << (size - 1));
        }
        steps[std::size_t(b)] = step;
        remaining -= step;
    }
    if (remaining != 0)
        return false;
    for (int step : steps)
        if (!table.length[std::size_t(SizeOf(step))])
            return false;
    return true;
}

void PutDc(BitWriter& writer, const HuffmanTable& table, int diff)
{
    const int size = SizeOf(diff);
    writer.Put(table.code[std::size_t(size)], table.length[std::size_t(size)]);
    writer.Put(std::uint32_t(diff < 0 ? diff + (1 << size) - 1 : diff), size);
}

// One row of units whose DC predictors end at `target` and whose length in
// bits leaves `bitInByte` bits in its last byte. Its pixels are thrown away.
bool WriteLeadRow(const Layout& layout, const std::array<int, 3>& target, int bitInByte, std::vector<std::uint8_t>& out,
                  std::uint64_t& pending, int& pendingBits)
{
    const int blocksPerComponent[3] = {
        int(std::count(layout.blockComponent.begin(), layout.blockComponent.begin() + layout.blocksPerMcu, 0)),
        int(std::count(layout.blockComponent.begin(), layout.blockComponent.begin() + layout.blocksPerMcu, 1)),
        int(std::count(layout.blockComponent.begin(), layout.blockComponent.begin() + layout.blocksPerMcu, 2))};
    std::array<std::vector<int>, 3> steps;
    std::uint64_t total = 0;
    for (int c = 0; c < layout.components; ++c) {
        const HuffmanTable& dcTable = *layout.dcTable[std::size_t(c)];
        const HuffmanTable& acTable = *layout.acTable[std::size_t(c)];
        if (!acTable.length[0x00] ||
            !PlanDc(dcTable, target[std::size_t(c)], blocksPerComponent[c] * layout.mcusPerRow, steps[std::size_t(c)]))
            return false;
        for (int step : steps[std::size_t(c)])
            total += std::uint64_t(dcTable.length[std::size_t(SizeOf(step))] + SizeOf(step) + acTable.length[0x00]);
    }
    // Coefficients of size 1..10 in the first block make up the length:
    // the fewest that reach the wanted remainder modulo 8.
    const HuffmanTable& firstAc = *layout.acTable[std::size_t(layout.blockComponent[0])];
    const int wanted = int((std::uint64_t(bitInByte) + 8 - total % 8) % 8);
    std::array<int, 8> via{};
    std::array<int, 8> from{};
    std::array<bool, 8> reached{};
    reached[0] = true;
    std::vector<int> frontier{0};
    for (int round = 0; round < 8 && !reached[std::size_t(wanted)]; ++round) {
        std::vector<int> nextFrontier;
        for (int residue : frontier)
            for (int size = 1; size <= 10; ++size) {
                if (!firstAc.length[std::size_t(size)])
                    continue;
                const int to = (residue + firstAc.length[std::size_t(size)] + size) % 8;
                if (!reached[std::size_t(to)]) {
                    reached[std::size_t(to)] = true;
                    via[std::size_t(to)] = size;
                    from[std::size_t(to)] = residue;
                    nextFrontier.push_back(to);
                }
            }
        frontier = std::move(nextFrontier);
    }
    if (!reached[std::size_t(wanted)])
        return false;
    std::vector<int> fillers;
    for (int residue = wanted; residue != 0; residue = from[std::size_t(residue)])
        fillers.push_back(via[std::size_t(residue)]);

    BitWriter writer{out};
    std::array<std::size_t, 3> next{};
    for (int unit = 0; unit < layout.mcusPerRow; ++unit)
        for (int b = 0; b < layout.blocksPerMcu; ++b) {
            const int c = layout.blockComponent[std::size_t(b)];
            const HuffmanTable& acTable = *layout.acTable[std::size_t(c)];
            PutDc(writer, *layout.dcTable[std::size_t(c)], steps[std::size_t(c)][next[std::size_t(c)]++]);
            if (unit == 0 && b == 0)
                for (int size : fillers) {
                    writer.Put(acTable.code[std::size_t(size)], acTable.length[std::size_t(size)]);
                    writer.Put((1u << size) - 1, size);
                }
            writer.Put(acTable.code[0x00], acTable.length[0x00]);
        }
    pending = writer.pending;
    pendingBits = writer.count;
    return pendingBits == bitInByte;
}

// ---------------------------------------------------------------------------
// Decoding a strip with libjpeg

struct StripError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The strip's stream: its own leading bytes, then the file's from an offset.
struct PiecesSource
{
    jpeg_source_mgr pub{};
    const std::uint8_t* first = nullptr;
    std::size_t firstSize = 0;
    const std::uint8_t* second = nullptr;
    std::size_t secondSize = 0;
    int given = 0;

    static boolean Fill(j_decompress_ptr cinfo)
    {
        static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
        auto* source = reinterpret_cast<PiecesSource*>(cinfo->src);
        if (source->given == 0) {
            source->pub.next_input_byte = source->first;
            source->pub.bytes_in_buffer = source->firstSize;
        } else if (source->given == 1) {
            source->pub.next_input_byte = source->second;
            source->pub.bytes_in_buffer = source->secondSize;
        } else {
            source->pub.next_input_byte = endOfImage;
            source->pub.bytes_in_buffer = 2;
        }
        ++source->given;
        return TRUE;
    }
};

struct Strip
{
    std::vector<std::uint8_t> lead; // headers and the made-up row
    std::size_t originalFrom = 0;   // then the file from here
    int skipLines = 0;              // output lines before the strip's own
    int firstLine = 0, lines = 0;   // the strip's own lines in the picture
};

bool DecodeStrip(const Strip& strip, const std::uint8_t* data, std::size_t size, int scaleDenom, CxImage& image)
{
    jpeg_decompress_struct cinfo;
    StripError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<StripError*>(info->err)->jump, 1); };
    // Any warning means the stream is not what the first pass saw.
    err.pub.emit_message = [](j_common_ptr info, int level) {
        if (level < 0)
            std::longjmp(reinterpret_cast<StripError*>(info->err)->jump, 1);
    };
    err.pub.output_message = [](j_common_ptr) {};
    PiecesSource source;
    std::vector<JSAMPLE> scratch;
    std::vector<JSAMPROW> rows;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    source.first = strip.lead.data();
    source.firstSize = strip.lead.size();
    source.second = data + strip.originalFrom;
    source.secondSize = size - strip.originalFrom;
    source.pub.init_source = [](j_decompress_ptr) {};
    source.pub.fill_input_buffer = PiecesSource::Fill;
    source.pub.skip_input_data = SkipJpegInput;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = [](j_decompress_ptr) {};
    cinfo.src = &source.pub;
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(scaleDenom);
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width);
    if (width != image.GetImageWidth() || cinfo.output_components != 3 ||
        int(cinfo.output_height) < strip.skipLines + strip.lines) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    scratch.resize(std::size_t(width) * 3);
    JSAMPROW scratchRow = scratch.data();
    while (int(cinfo.output_scanline) < strip.skipLines)
        jpeg_read_scanlines(&cinfo, &scratchRow, 1);
    const int h = image.GetImageHeight();
    rows.resize(std::size_t(strip.lines));
    for (int i = 0; i < strip.lines; ++i)
        rows[std::size_t(i)] = image.GetRowBits(h - 1 - (strip.firstLine + i));
    int done = 0;
    while (done < strip.lines)
        done += int(jpeg_read_scanlines(&cinfo, rows.data() + done, JDIMENSION(strip.lines - done)));
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The byte and the bit within it of a position, walking from a piece that
// starts at or before it.
void ByteOf(const std::uint8_t* data, const Piece& piece, std::uint64_t position, std::size_t& byte, int& bit)
{
    std::uint64_t bytes = position / 8 - piece.bitStart / 8;
    std::size_t at = piece.byteStart;
    while (bytes > 0) {
        at += data[at] == 0xFF ? 2 : 1;
        --bytes;
    }
    byte = at;
    bit = int(position % 8);
}

std::vector<std::uint8_t> HeadersWithHeight(const Layout& layout, int height)
{
    std::vector<std::uint8_t> lead = layout.headers;
    lead[layout.sofHeightOffset] = std::uint8_t(height >> 8);
    lead[layout.sofHeightOffset + 1] = std::uint8_t(height & 0xFF);
    return lead;
}

// ---------------------------------------------------------------------------
// The phases of a decode, in the order DecodeJpegParallel runs them. Each
// phase that can find the file unfit says so by returning false; the caller
// then decodes the file on one thread.

// How many pieces to cut the scan's data into: one per thread, with at
// least minBytesPerThread bytes and four rows of units each. Fewer than two
// are not worth the work.
int PieceCount(const Layout& layout, std::size_t size, std::size_t minBytesPerThread, int maxThreads)
{
    const std::size_t entropyBytes = size - layout.entropyStart;
    const int threads = int(std::min<std::size_t>(std::size_t(maxThreads > 0 ? maxThreads : GetImageThreadCount()),
                                                  entropyBytes / std::max<std::size_t>(minBytesPerThread, 1)));
    return std::min(threads, layout.mcuRows / 4);
}

// Cutting the picture into pieces. Takes the pieces (one per thread, as
// many as PieceCount gave) and the layout from the headers; cuts the scan's
// data into byte ranges of about equal length, each starting past a stuffed
// zero, counts every piece's stuffing in parallel and so hands on each
// piece's first bit (bitStart), and sets where the scan's data ends
// (layout.entropyEnd). False when a marker stands in the data before the
// last piece: not one plain scan.
bool CutIntoPieces(const std::uint8_t* data, std::size_t size, Layout& layout, std::vector<Piece>& pieces)
{
    const int count = int(pieces.size());
    const std::size_t entropyBytes = size - layout.entropyStart;
    for (int i = 0; i < count; ++i) {
        std::size_t start = layout.entropyStart + entropyBytes * std::size_t(i) / std::size_t(count);
        if (i > 0 && data[start - 1] == 0xFF)
            ++start;
        pieces[std::size_t(i)].byteStart = start;
    }
    for (int i = 0; i < count; ++i)
        pieces[std::size_t(i)].byteEnd = i + 1 < count ? pieces[std::size_t(i) + 1].byteStart : size;
    ParallelRows(count, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            Piece& piece = pieces[std::size_t(i)];
            std::size_t at = piece.byteStart;
            while (at < piece.byteEnd) {
                const void* found = std::memchr(data + at, 0xFF, piece.byteEnd - at);
                if (!found)
                    break;
                at = std::size_t(static_cast<const std::uint8_t*>(found) - data);
                if (at + 1 < size && data[at + 1] == 0x00) {
                    ++piece.stuffed;
                    at += 2;
                } else {
                    piece.marker = at;
                    break;
                }
            }
        }
    });
    for (int i = 0; i + 1 < count; ++i)
        if (pieces[std::size_t(i)].marker != SIZE_MAX)
            return false; // a marker before the last piece: not one plain scan
    // The scan ends at the first marker of the last piece (EOI, or junk
    // where EOI belongs that holds bytes like a marker), or at the end of a
    // file that lacks one: whether its data are complete then is told as
    // for any file, by the units the first pass counts and by libjpeg's
    // warnings in the strips. What follows the scan is never read.
    layout.entropyEnd = pieces.back().marker;
    if (layout.entropyEnd == SIZE_MAX)
        layout.entropyEnd = size;
    std::uint64_t stuffed = 0;
    for (Piece& piece : pieces) {
        piece.bitStart = 8 * (std::uint64_t(piece.byteStart - layout.entropyStart) - stuffed);
        stuffed += piece.stuffed;
    }
    return true;
}

// The first pass. Takes the cut pieces; decodes every piece from its own
// first bit up to the next piece's first bit (the last one to the end of
// the data), all pieces at once, and hands on in each piece its first
// states (marks), the invalid codes it met (resets) and where it stopped
// (end, ranOut).
void RunFirstPass(const Layout& layout, const std::uint8_t* data, std::vector<Piece>& pieces)
{
    const int count = int(pieces.size());
    ParallelRows(count, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            FirstPass(layout, data, pieces[std::size_t(i)],
                      i + 1 < count ? pieces[std::size_t(i) + 1].bitStart : UINT64_MAX, i + 1 == count);
    });
}

// Resynchronisation. Takes the pieces after the first pass; decodes each
// piece but the last on from where it stopped until its state equals a
// mark of the next piece, all at once, and hands on in every piece but the
// first the point from which its own first pass was right (syncMark) and
// the previous piece's state there (syncCursor). False when a piece ran out
// of data or found no such state.
bool ResynchronisePieces(const Layout& layout, std::vector<Piece>& pieces)
{
    const int count = int(pieces.size());
    std::atomic<bool> failed{false};
    ParallelRows(count - 1, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            if (pieces[std::size_t(i)].ranOut ||
                !Resynchronise(layout, pieces[std::size_t(i)], pieces[std::size_t(i) + 1]))
                failed = true;
    });
    return !failed;
}

// The counts. Takes the resynchronised pieces; makes their units and DC
// values absolute from the first piece on (mcuOffset, dcOffset, and the
// syncCursor of each piece after the first), in order, as each piece's
// offsets come from the one before. False where the data is damaged: an
// invalid code from the point where a piece was right (but for one after
// the picture's last unit, in what follows it), or data that ends before
// the last unit.
bool MakeCountsAbsolute(const Layout& layout, std::vector<Piece>& pieces)
{
    const int count = int(pieces.size());
    const std::uint32_t units = std::uint32_t(layout.mcusPerRow) * std::uint32_t(layout.mcuRows);
    for (int i = 0; i < count; ++i) {
        Piece& piece = pieces[std::size_t(i)];
        std::uint64_t rightFrom = piece.bitStart;
        if (i > 0) {
            const Piece& previous = pieces[std::size_t(i) - 1];
            Cursor& sync = piece.syncCursor;
            sync.mcus += previous.mcuOffset;
            for (std::size_t c = 0; c < 3; ++c)
                sync.dc[c] = std::uint16_t(sync.dc[c] + previous.dcOffset[c]);
            piece.mcuOffset = sync.mcus - piece.syncMark.mcus;
            for (std::size_t c = 0; c < 3; ++c)
                piece.dcOffset[c] = std::uint16_t(sync.dc[c] - piece.syncMark.dc[c]);
            rightFrom = piece.syncMark.position;
        }
        const bool last = i + 1 == count;
        for (const Reset& reset : piece.resets)
            if (reset.position >= rightFrom && !(last && reset.mcus + piece.mcuOffset > units))
                return false;
        if (last && piece.end.mcus + piece.mcuOffset <= units)
            return false; // the data ends before the last unit
    }
    return true;
}

// Where the strips start: per piece, the row of units at which its strip's
// data begins (rowOf) and the true decoder state at that row's start
// (rowStart); the first piece's strip starts at the picture's top.
struct StripStarts
{
    std::vector<int> rowOf;
    std::vector<Cursor> rowStart;
};

// Takes the pieces with absolute counts; finds, for each piece after the
// first and all at once, the first row of units from its true start on,
// and hands on those rows (starts). False when a row is not found, when a
// strip would keep no row of its own, or when the overlap row below the
// next-to-last strip's rows does not exist.
bool FindStripStarts(const Layout& layout, const std::vector<Piece>& pieces, StripStarts& starts)
{
    const int count = int(pieces.size());
    starts.rowOf.assign(std::size_t(count), 0);
    starts.rowStart.assign(std::size_t(count), Cursor{});
    std::atomic<bool> failed{false};
    ParallelRows(count - 1, 1, [&](int begin, int end) {
        for (int i = begin + 1; i < end + 1; ++i) {
            Cursor cursor = pieces[std::size_t(i)].syncCursor;
            if (!FindRowStart(layout, cursor)) {
                failed = true;
                continue;
            }
            starts.rowOf[std::size_t(i)] = int(cursor.mcus / std::uint32_t(layout.mcusPerRow));
            starts.rowStart[std::size_t(i)] = cursor;
        }
    });
    if (failed)
        return false;
    // Every strip keeps at least one row of its own, and the overlap row
    // below the next-to-last strip's rows exists.
    for (int i = 2; i < count; ++i)
        if (starts.rowOf[std::size_t(i)] <= starts.rowOf[std::size_t(i) - 1])
            return false;
    return starts.rowOf.back() + 2 <= layout.mcuRows;
}

// One strip, i of the pieces' count: takes where the strips start; hands
// on the strip's own lines of the output and the stream libjpeg decodes it
// from. The first strip is the file from its start, told one row of units
// more than its own; every other is the headers, a made-up row that brings
// the DC predictors to their values at the strip's start, and the file's
// data from there: the overlap row above the strip's own rows, and one row
// below them. False when the file's tables cannot write the made-up row.
bool PlanStrip(const Layout& layout, const std::uint8_t* data, const std::vector<Piece>& pieces,
               const StripStarts& starts, int i, int scaleDenom, Strip& strip)
{
    const int outputHeight = (layout.height + scaleDenom - 1) / scaleDenom;
    const int linesPerRow = layout.mcuHeight / scaleDenom;
    const bool last = i + 1 == int(pieces.size());
    // The strip's own rows of units: after its overlap row up to and with
    // the next strip's overlap row.
    const int firstRow = i == 0 ? 0 : starts.rowOf[std::size_t(i)] + 1;
    const int endRow = last ? layout.mcuRows : starts.rowOf[std::size_t(i) + 1] + 1;
    strip.firstLine = firstRow * linesPerRow;
    strip.lines = (last ? outputHeight : endRow * linesPerRow) - strip.firstLine;
    if (i == 0) {
        // From the file's start, one row of units more below.
        strip.lead = HeadersWithHeight(layout, (endRow + 1) * layout.mcuHeight);
        strip.originalFrom = layout.entropyStart;
        return true;
    }
    // The made-up row and the overlap row above, one row below.
    const int pixelRows = last ? 2 * layout.mcuHeight + layout.height - firstRow * layout.mcuHeight
                               : (endRow - firstRow + 3) * layout.mcuHeight;
    strip.lead = HeadersWithHeight(layout, pixelRows);
    strip.skipLines = 2 * linesPerRow;
    const Cursor& start = starts.rowStart[std::size_t(i)];
    std::size_t byte = 0;
    int bit = 0;
    const Piece* from = &pieces[0];
    for (const Piece& piece : pieces)
        if (piece.bitStart <= start.reader.Position())
            from = &piece;
    ByteOf(data, *from, start.reader.Position(), byte, bit);
    std::array<int, 3> target{};
    for (std::size_t c = 0; c < 3; ++c)
        target[c] = std::int16_t(start.dc[c]);
    std::uint64_t pending = 0;
    int pendingBits = 0;
    if (!WriteLeadRow(layout, target, bit, strip.lead, pending, pendingBits))
        return false;
    strip.originalFrom = byte;
    if (bit > 0) {
        // The made-up row's last bits and the rest of the byte.
        const std::uint8_t original = data[byte];
        const auto merged = std::uint8_t((pending << (8 - bit)) | (original & ((1u << (8 - bit)) - 1)));
        strip.lead.push_back(merged);
        if (merged == 0xFF)
            strip.lead.push_back(0x00);
        strip.originalFrom = byte + (original == 0xFF ? 2 : 1);
    }
    return true;
}

// The strips. Takes where they start; makes the image at the output size
// and has libjpeg decode every strip into its own lines of it, all at once.
// False, with the image destroyed, when a strip cannot be written or
// libjpeg finds it other than the first pass did.
bool DecodeStrips(const Layout& layout, const std::uint8_t* data, std::size_t size, const std::vector<Piece>& pieces,
                  const StripStarts& starts, int scaleDenom, CxImage& image)
{
    const int outputHeight = (layout.height + scaleDenom - 1) / scaleDenom;
    const int outputWidth = (layout.width + scaleDenom - 1) / scaleDenom;
    if (!image.Create(outputWidth, outputHeight))
        return false;
    const int count = int(pieces.size());
    std::atomic<bool> failed{false};
    ParallelRows(count, 1, [&](int begin, int end) {
        for (int i = begin; i < end && !failed; ++i) {
            Strip strip;
            if (!PlanStrip(layout, data, pieces, starts, i, scaleDenom, strip)) {
                failed = true;
                break;
            }
            if (!DecodeStrip(strip, data, size, scaleDenom, image))
                failed = true;
        }
    });
    if (failed) {
        image.Destroy();
        return false;
    }
    return true;
}

} // namespace

bool DecodeJpegParallel(const std::uint8_t* data, std::size_t size, int scaleDenom, CxImage& image,
                        std::size_t minBytesPerThread, int maxThreads)
{
    Layout layout;
    if (!ParseLayout(data, size, layout) || layout.mcusPerRow < 2)
        return false;
    const int count = PieceCount(layout, size, minBytesPerThread, maxThreads);
    if (count < 2)
        return false;
    std::vector<Piece> pieces(static_cast<std::size_t>(count));
    if (!CutIntoPieces(data, size, layout, pieces))
        return false;
    RunFirstPass(layout, data, pieces);
    if (!ResynchronisePieces(layout, pieces) || !MakeCountsAbsolute(layout, pieces))
        return false;
    StripStarts starts;
    if (!FindStripStarts(layout, pieces, starts))
        return false;
    return DecodeStrips(layout, data, size, pieces, starts, scaleDenom, image);
}

} // namespace ImageCodecs
