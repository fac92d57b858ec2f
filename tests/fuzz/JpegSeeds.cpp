// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The generated seeds of the JPEG harnesses, and their named crashers.
//   jpeg_fuzz_seeds <folder>              every seed, as <folder>/<shape>.jpg
//   jpeg_fuzz_seeds --crashers <folder>   the inputs that once crashed a
//                                         harness or made its decodes differ
// The seeds cover each sampling combination the decoders take and the ones
// around them that they refuse (every factor from 0 to 5, more blocks in a
// unit than libjpeg allows), grey, CMYK and YCCK, restart intervals,
// progressive and arithmetic coding. Baseline files come from a small
// writer of our own, as libjpeg writes no sampling it would not read;
// progressive, arithmetic and CMYK ones from libjpeg.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "tests/platform/image/LibjpegCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A baseline JPEG of any sampling: every block holds a DC value and one AC
// coefficient, which vary over the picture, coded with small Huffman
// tables of its own (every symbol 4 bits long).
struct BaselineShape
{
    int width = 48, height = 32;
    std::vector<std::array<int, 2>> sampling; // h, v per component
    int restartInterval = 0;                  // units between restart markers; 0: none
    bool endOfImage = true;
};

class BitWriter
{
  public:
    explicit BitWriter(Bytes& out) : m_out(out) {}
    void Put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            m_byte = std::uint8_t((m_byte << 1) | ((value >> i) & 1));
            if (++m_bits == 8)
                Emit();
        }
    }
    // Pads with one bits to the byte, as a scan's data ends.
    void Flush()
    {
        while (m_bits != 0)
            Put(1, 1);
    }

  private:
    void Emit()
    {
        m_out.push_back(m_byte);
        if (m_byte == 0xFF)
            m_out.push_back(0x00);
        m_byte = 0;
        m_bits = 0;
    }
    Bytes& m_out;
    std::uint8_t m_byte = 0;
    int m_bits = 0;
};

void Put16(Bytes& out, int value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void Segment(Bytes& out, std::uint8_t marker, const Bytes& body)
{
    out.push_back(0xFF);
    out.push_back(marker);
    Put16(out, int(body.size()) + 2);
    out.insert(out.end(), body.begin(), body.end());
}

int Category(int value)
{
    int magnitude = value < 0 ? -value : value, bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

void PutValue(BitWriter& bits, int value)
{
    const int category = Category(value);
    if (category)
        bits.Put(unsigned(value < 0 ? value - 1 : value) & ((1u << category) - 1), category);
}

Bytes WriteBaseline(const BaselineShape& shape)
{
    const int components = int(shape.sampling.size());
    Bytes out{0xFF, 0xD8};
    Bytes dqt{0x00};
    for (int i = 0; i < 64; ++i)
        dqt.push_back(std::uint8_t(4 + i / 4));
    Segment(out, 0xDB, dqt);
    Bytes sof{8};
    Put16(sof, shape.height);
    Put16(sof, shape.width);
    sof.push_back(std::uint8_t(components));
    for (int c = 0; c < components; ++c) {
        sof.push_back(std::uint8_t(c + 1));
        sof.push_back(std::uint8_t(shape.sampling[std::size_t(c)][0] << 4 | shape.sampling[std::size_t(c)][1]));
        sof.push_back(0);
    }
    Segment(out, 0xC0, sof);
    // DC: the categories 0 to 11; AC: the end of block and run 0 with
    // sizes 1 to 10. Every code is 4 bits: its symbol's place in the list.
    Bytes dht{0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int s = 0; s < 12; ++s)
        dht.push_back(std::uint8_t(s));
    dht.insert(dht.end(), {0x10, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int s = 0; s <= 10; ++s)
        dht.push_back(std::uint8_t(s));
    Segment(out, 0xC4, dht);
    if (shape.restartInterval > 0) {
        Bytes dri;
        Put16(dri, shape.restartInterval);
        Segment(out, 0xDD, dri);
    }
    Bytes sos{std::uint8_t(components)};
    for (int c = 0; c < components; ++c) {
        sos.push_back(std::uint8_t(c + 1));
        sos.push_back(0x00);
    }
    sos.insert(sos.end(), {0, 63, 0});
    Segment(out, 0xDA, sos);

    int hMax = 1, vMax = 1;
    for (const auto& hv : shape.sampling) {
        hMax = std::max(hMax, hv[0]);
        vMax = std::max(vMax, hv[1]);
    }
    // One component is one block a unit, whatever its factors say.
    const bool single = components == 1;
    const int unitW = single ? 8 : 8 * hMax, unitH = single ? 8 : 8 * vMax;
    const int unitsX = (shape.width + unitW - 1) / unitW, unitsY = (shape.height + unitH - 1) / unitH;
    BitWriter bits(out);
    std::vector<int> previousDc(std::size_t(components), 0);
    int unit = 0, restart = 0;
    for (int uy = 0; uy < unitsY; ++uy)
        for (int ux = 0; ux < unitsX; ++ux, ++unit) {
            if (shape.restartInterval > 0 && unit > 0 && unit % shape.restartInterval == 0) {
                bits.Flush();
                out.push_back(0xFF);
                out.push_back(std::uint8_t(0xD0 + restart++ % 8));
                std::fill(previousDc.begin(), previousDc.end(), 0);
            }
            for (int c = 0; c < components; ++c) {
                const int h = single ? 1 : shape.sampling[std::size_t(c)][0];
                const int v = single ? 1 : shape.sampling[std::size_t(c)][1];
                for (int by = 0; by < v; ++by)
                    for (int bx = 0; bx < h; ++bx) {
                        const int x = ux * h + bx, y = uy * v + by;
                        const int dc = (x * 7 + y * 13 + c * 29) % 61 - 30;
                        const int ac = (x * 5 + y * 3 + c) % 21 - 10;
                        const int diff = dc - previousDc[std::size_t(c)];
                        previousDc[std::size_t(c)] = dc;
                        bits.Put(unsigned(Category(diff)), 4);
                        PutValue(bits, diff);
                        if (ac != 0) {
                            bits.Put(unsigned(Category(ac)), 4); // run 0, that size
                            PutValue(bits, ac);
                        }
                        bits.Put(0, 4); // end of block
                    }
            }
        }
    bits.Flush();
    if (shape.endOfImage) {
        out.push_back(0xFF);
        out.push_back(0xD9);
    }
    return out;
}

// libjpeg's own encode of a small textured picture.
template <typename Configure>
Bytes WriteLibjpeg(int components, J_COLOR_SPACE space, Configure configure, int w = 40, int h = 24)
{
    std::vector<JSAMPLE> row(std::size_t(w * components));
    const QByteArray bytes = LibjpegEncode(w, h, components, space, 85, configure, [&](int y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                row[std::size_t(x * components + c)] = JSAMPLE((x * 11 + y * 7 + c * 60 + x * y * 37 % 23) % 256);
        return row.data();
    });
    return Bytes(bytes.begin(), bytes.end());
}

void SetSampling(jpeg_compress_struct& cinfo, std::initializer_list<std::array<int, 2>> factors)
{
    int c = 0;
    for (const auto& hv : factors) {
        cinfo.comp_info[c].h_samp_factor = hv[0];
        cinfo.comp_info[c].v_samp_factor = hv[1];
        ++c;
    }
}

bool Write(const QString& folder, const std::string& name, const Bytes& bytes)
{
    QFile file(QDir(folder).filePath(QString::fromStdString(name) + ".jpg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "jpeg_fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

std::string SamplingName(const std::vector<std::array<int, 2>>& sampling)
{
    std::string name = sampling.size() == 1 ? "grey" : "colour";
    for (const auto& hv : sampling)
        name += "-" + std::to_string(hv[0]) + "x" + std::to_string(hv[1]);
    return name;
}

bool WriteSeeds(const QString& folder)
{
    bool ok = true;
    std::vector<std::vector<std::array<int, 2>>> samplings;
    // Grey: one block a unit whatever the factors say; 0 and 5 are refused.
    for (int h = 0; h <= 5; ++h)
        for (int v = 0; v <= 5; ++v)
            samplings.push_back({{h, v}});
    // Colour: every luma factor from 0 to 5 over chroma of 1 x 1, every
    // chroma factor of the first chroma component under 2 x 2 luma, and
    // every combination of factors 1 and 2 (the parallel decode's own set;
    // three components of 2 x 2 make 12 blocks a unit, more than libjpeg's
    // 10).
    for (int h = 0; h <= 5; ++h)
        for (int v = 0; v <= 5; ++v) {
            samplings.push_back({{h, v}, {1, 1}, {1, 1}});
            samplings.push_back({{2, 2}, {h, v}, {1, 1}});
        }
    for (int bits = 0; bits < 64; ++bits) {
        std::vector<std::array<int, 2>> s;
        for (int c = 0; c < 3; ++c)
            s.push_back({1 + (bits >> (c * 2) & 1), 1 + (bits >> (c * 2 + 1) & 1)});
        samplings.push_back(s);
    }
    std::sort(samplings.begin(), samplings.end());
    samplings.erase(std::unique(samplings.begin(), samplings.end()), samplings.end());
    for (const auto& sampling : samplings) {
        BaselineShape shape;
        shape.sampling = sampling;
        ok = Write(folder, SamplingName(sampling), WriteBaseline(shape)) && ok;
    }
    // Restart intervals: every unit, every few units, and the last unit
    // short of a marker; a DRI of 0 (no restarts) too.
    for (int interval : {1, 2, 5}) {
        for (const auto& sampling : std::vector<std::vector<std::array<int, 2>>>{
                 {{1, 1}}, {{2, 2}, {1, 1}, {1, 1}}, {{2, 1}, {1, 1}, {1, 1}}}) {
            BaselineShape shape;
            shape.sampling = sampling;
            shape.restartInterval = interval;
            ok = Write(folder, "restart-" + std::to_string(interval) + "-" + SamplingName(sampling),
                       WriteBaseline(shape)) &&
                 ok;
        }
    }
    // Odd sizes: a partial unit at the right and at the bottom, one pixel.
    for (const auto& size : {std::array<int, 2>{1, 1}, {17, 9}, {65, 3}, {7, 70}}) {
        BaselineShape shape;
        shape.width = size[0];
        shape.height = size[1];
        shape.sampling = {{2, 2}, {1, 1}, {1, 1}};
        ok = Write(folder, "size-" + std::to_string(size[0]) + "x" + std::to_string(size[1]), WriteBaseline(shape)) &&
             ok;
    }
    // libjpeg's progressive, arithmetic, optimised and restart encodes.
    ok = Write(folder, "libjpeg-progressive-420",
               WriteLibjpeg(3, JCS_RGB, [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); })) &&
         ok;
    ok = Write(folder, "libjpeg-progressive-grey",
               WriteLibjpeg(1, JCS_GRAYSCALE, [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); })) &&
         ok;
    ok = Write(folder, "libjpeg-progressive-444",
               WriteLibjpeg(3, JCS_RGB,
                            [](jpeg_compress_struct& c) {
                                SetSampling(c, {{1, 1}, {1, 1}, {1, 1}});
                                jpeg_simple_progression(&c);
                            })) &&
         ok;
    ok = Write(folder, "libjpeg-arithmetic-420",
               WriteLibjpeg(3, JCS_RGB, [](jpeg_compress_struct& c) { c.arith_code = TRUE; })) &&
         ok;
    ok = Write(folder, "libjpeg-optimised-422",
               WriteLibjpeg(3, JCS_RGB,
                            [](jpeg_compress_struct& c) {
                                SetSampling(c, {{2, 1}, {1, 1}, {1, 1}});
                                c.optimize_coding = TRUE;
                            })) &&
         ok;
    ok = Write(folder, "libjpeg-restart-rows-420",
               WriteLibjpeg(3, JCS_RGB, [](jpeg_compress_struct& c) { c.restart_in_rows = 1; })) &&
         ok;
    ok = Write(folder, "libjpeg-sampling-4x1-1x2-1x1",
               WriteLibjpeg(3, JCS_RGB,
                            [](jpeg_compress_struct& c) {
                                SetSampling(c, {{4, 1}, {1, 2}, {1, 1}});
                            })) &&
         ok;
    ok = Write(folder, "libjpeg-sampling-3x2-1x1-1x1",
               WriteLibjpeg(3, JCS_RGB,
                            [](jpeg_compress_struct& c) {
                                SetSampling(c, {{3, 2}, {1, 1}, {1, 1}});
                            })) &&
         ok;
    // CMYK as Adobe writes it (inverted), and YCCK.
    ok = Write(folder, "libjpeg-cmyk",
               WriteLibjpeg(4, JCS_CMYK, [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_CMYK); })) &&
         ok;
    ok = Write(folder, "libjpeg-ycck",
               WriteLibjpeg(4, JCS_CMYK, [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_YCCK); })) &&
         ok;
    ok = Write(folder, "libjpeg-adobe-rgb",
               WriteLibjpeg(3, JCS_RGB, [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_RGB); })) &&
         ok;
    return ok;
}

// A complete scan whose end of image marker was overwritten.
Bytes WithEndReplaced(Bytes jpeg, const std::string& replacement)
{
    jpeg.resize(jpeg.size() - 2);
    jpeg.insert(jpeg.end(), replacement.begin(), replacement.end());
    return jpeg;
}

bool WriteCrashers(const QString& folder)
{
    bool ok = true;
    BaselineShape all2x2;
    all2x2.sampling = {{2, 2}, {2, 2}, {2, 2}};
    ok = Write(folder, "three-components-2x2", WriteBaseline(all2x2)) && ok;
    // libjpeg's encode of a 4:2:0 photo (its standard tables): zeros or text
    // where its end marker was were refused on one thread and shown on
    // several.
    const Bytes complete = WriteLibjpeg(
        3, JCS_RGB, [](jpeg_compress_struct&) {}, 160, 160);
    ok = Write(folder, "end-of-image-replaced-by-zeros", WithEndReplaced(complete, std::string(2, '\0'))) && ok;
    ok = Write(folder, "end-of-image-replaced-by-text",
               WithEndReplaced(complete, "Saved by a photo copying tool - all rights reserved\r\n")) &&
         ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const bool crashers = argc == 3 && std::string(argv[1]) == "--crashers";
    if (argc != 2 && !crashers) {
        std::fprintf(stderr, "usage: jpeg_fuzz_seeds <folder> | --crashers <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "jpeg_fuzz_seeds: cannot make %s\n", argv[argc - 1]);
        return 1;
    }
    return (crashers ? WriteCrashers(folder) : WriteSeeds(folder)) ? 0 : 1;
}
