// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// JPEG through libjpeg-turbo, decoded straight into the image's bottom-up
// BGR rows. Errors come back through setjmp instead of ending the process,
// and a file whose data end early is refused rather than shown half grey;
// a file that lacks only its closing marker, or holds junk in its place,
// shows its whole picture.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/image/ImageCodecs.h"
#include "platform/image/ImageOrientation.h"
#include "platform/image/LargeBlock.h"
#include "platform/image/ParallelRows.h"
#include "platform/image/jpeg/JpegSource.h"

namespace ImageCodecs {

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool reachedEnd = false; // the file ended before its closing marker
    bool ranShort = false;   // the scan's data stopped before its last unit
    bool rowsOut = false;    // every row of the picture is decoded
};

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// The end of the file before the closing marker is not yet a fault: some
// cameras and copying tools leave the marker out of a complete picture, or
// leave zeros or text in its place, and the source puts one in at the end.
// The bytes passed over on the way to it are no fault either (libjpeg warns
// of them once it reaches that marker): the decode on several threads shows
// such a picture too, and both must give one answer. If the decoder still
// wants data (the scan ran out of bits, a restart marker is missing), it
// warns otherwise: the file was cut, and it is refused at once.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_HIT_MARKER)
        err->ranShort = true;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->reachedEnd = true;
    else if (err->reachedEnd && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA)
        std::longjmp(err->jump, 1);
}

// After a file that ended before its closing marker: whether its scans held
// the whole picture. A file of several scans may have been cut between two
// of them, which no decoder notices: a progressive file is whole when every
// coefficient of every component has all its bits; a file of several
// sequential scans is taken as cut.
bool EveryScanComplete(jpeg_decompress_struct& cinfo)
{
    if (!jpeg_has_multiple_scans(&cinfo))
        return true;
    if (!cinfo.progressive_mode || !cinfo.coef_bits)
        return false;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0)
                return false;
    return true;
}

// A progressive file can hold any number of scans, each a pass over the
// whole image: a few kilobytes could keep the decoder busy for minutes.
// JpegWithinBudget refuses such files before decoding; this stop is the
// second line, for input that the marker walk could not see ahead.
void OnProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > JpegMaxScans)
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// The camera's orientation, from the first APP1 segment that holds EXIF.
// libjpeg hands the segment to ReadApp1 instead of passing over it; only
// that one is kept (at most one segment's 64 KiB), every other APP1 is
// passed over as before, so a file of many such segments costs no memory.
struct ExifReader
{
    bool seen = false;
    int orientation = 1;
    std::vector<std::uint8_t> body;
};

// Reads `count` bytes of the segment into `to`, or passes over them when
// `to` is null. Our sources always give bytes (past the end, an end of
// image with a warning), so this never suspends.
void TakeSegmentBytes(j_decompress_ptr cinfo, std::uint8_t* to, std::size_t count)
{
    jpeg_source_mgr& src = *cinfo->src;
    while (count > 0) {
        if (src.bytes_in_buffer == 0 && !src.fill_input_buffer(cinfo))
            ERREXIT(cinfo, JERR_CANT_SUSPEND);
        const std::size_t n = std::min(count, src.bytes_in_buffer);
        if (to) {
            std::memcpy(to, src.next_input_byte, n);
            to += n;
        }
        src.next_input_byte += n;
        src.bytes_in_buffer -= n;
        count -= n;
    }
}

boolean ReadApp1(j_decompress_ptr cinfo)
{
    std::uint8_t lengthBytes[2];
    TakeSegmentBytes(cinfo, lengthBytes, 2);
    const int length = ((lengthBytes[0] << 8) | lengthBytes[1]) - 2;
    if (length <= 0)
        return TRUE;
    auto* exif = static_cast<ExifReader*>(cinfo->client_data);
    if (!exif || exif->seen) {
        TakeSegmentBytes(cinfo, nullptr, std::size_t(length));
        return TRUE;
    }
    exif->body.resize(std::size_t(length));
    TakeSegmentBytes(cinfo, exif->body.data(), exif->body.size());
    if (exif->body.size() >= 6 && std::memcmp(exif->body.data(), "Exif\0\0", 6) == 0) {
        exif->seen = true;
        exif->orientation = ExifOrientation(exif->body.data(), exif->body.size());
    }
    exif->body.clear();
    exif->body.shrink_to_fit();
    return TRUE;
}

// An open file read in blocks of 256 KiB. The decoder takes its fast
// Huffman path only while a block holds enough bytes for a whole unit of
// blocks, so libjpeg's own 4 KiB reader left it on the slow path for a
// third of a photo, and made a system call for every 4 KiB.
struct FileSource
{
    static constexpr std::size_t kBlockBytes = std::size_t{256} * 1024;

    jpeg_source_mgr pub{};
    std::FILE* file = nullptr;
    std::vector<JOCTET> block;
    bool started = false;

    static void Init(j_decompress_ptr cinfo) { Of(cinfo)->started = false; }

    static boolean Fill(j_decompress_ptr cinfo)
    {
        FileSource* source = Of(cinfo);
        std::size_t got = std::fread(source->block.data(), 1, source->block.size(), source->file);
        if (got == 0) {
            if (!source->started)
                ERREXIT(cinfo, JERR_INPUT_EMPTY);
            // An end of image stands in for the missing rest; OnMessage
            // tells a cut file from one that lacks only that marker.
            WARNMS(cinfo, JWRN_JPEG_EOF);
            source->block[0] = 0xFF;
            source->block[1] = JPEG_EOI;
            got = 2;
        }
        source->pub.next_input_byte = source->block.data();
        source->pub.bytes_in_buffer = got;
        source->started = true;
        return TRUE;
    }

    static void Term(j_decompress_ptr) {}

    void Attach(j_decompress_ptr cinfo, std::FILE* from)
    {
        file = from;
        block.resize(kBlockBytes);
        pub.init_source = Init;
        pub.fill_input_buffer = Fill;
        pub.skip_input_data = SkipJpegInput;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = Term;
        pub.next_input_byte = nullptr;
        pub.bytes_in_buffer = 0;
        cinfo->src = &pub;
    }

  private:
    static FileSource* Of(j_decompress_ptr cinfo) { return reinterpret_cast<FileSource*>(cinfo->src); }
};

// Below JpegParallelLimits::fromBytes a photo decodes on one thread in a
// few milliseconds.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the process's setting, which tests lower
std::atomic<std::size_t> g_parallelFromBytes{JpegParallelLimits{}.fromBytes};
std::atomic<std::size_t> g_parallelMinBytesPerThread{JpegParallelLimits{}.minBytesPerThread};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
constexpr std::size_t kReadPiece = std::size_t{1024} * 1024;

// A large file read whole into memory, from the stream's position without
// moving it, so that the budget walk and the decode on several threads
// read memory.
struct WholeFile
{
    std::uint8_t* block = nullptr;
    std::size_t size = 0;

    WholeFile() = default;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile() { Release(); }

    bool Read(std::FILE* file, long origin)
    {
        struct stat st;
        const int fd = fileno(file);
        if (origin < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= origin)
            return false;
        const auto length = std::size_t(st.st_size - origin);
        if (length < GetJpegParallelLimits().fromBytes)
            return false;
        try {
            block = static_cast<std::uint8_t*>(MapLargeBlock(length, false));
        } catch (const std::bad_alloc&) {
            return false;
        }
        size = length;
        // Read in pieces on the image threads: copying from the page cache
        // into fresh pages is most of the time here, and it shares well.
        std::atomic<bool> shortRead{false};
        const int pieces = int((length + kReadPiece - 1) / kReadPiece);
        ParallelRows(pieces, 1, [&](int first, int last) {
            const std::size_t to = std::min(length, std::size_t(last) * kReadPiece);
            std::size_t at = std::size_t(first) * kReadPiece;
            while (at < to) {
                const ssize_t n = pread(fd, block + at, to - at, off_t(origin) + off_t(at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    shortRead = true;
                    return;
                }
                at += std::size_t(n);
            }
        });
        if (shortRead) {
            Release(); // the file shrank meanwhile: read it as a stream
            return false;
        }
        return true;
    }

    void Release()
    {
        UnmapLargeBlock(block, size);
        block = nullptr;
        size = 0;
    }
};

} // namespace

void SetJpegParallelLimits(const JpegParallelLimits& limits)
{
    g_parallelFromBytes.store(limits.fromBytes, std::memory_order_relaxed);
    g_parallelMinBytesPerThread.store(limits.minBytesPerThread, std::memory_order_relaxed);
}

JpegParallelLimits GetJpegParallelLimits()
{
    JpegParallelLimits limits;
    limits.fromBytes = g_parallelFromBytes.load(std::memory_order_relaxed);
    limits.minBytesPerThread = g_parallelMinBytesPerThread.load(std::memory_order_relaxed);
    return limits;
}

namespace {

// The scale to decode at for a caller that needs less than the full size
// (libjpeg's scale_denom): the smallest of 1/2, 1/4 and 1/8 that still has
// at least the needed size, else 1. The decoder leaves out the finer
// frequencies instead of decoding them and averaging them away, so a photo
// shrunk for the screen costs a fraction of the time and memory.
// The sizes are those of the picture as it is shown, turned by its
// orientation.
unsigned ReducedScale(const ImageSizeNeed& need, JDIMENSION width, JDIMENSION height, int orientation)
{
    const QSize wanted = need(OrientedSize(QSize(int(width), int(height)), orientation));
    const bool swap = OrientationSwapsSides(orientation);
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        // libjpeg rounds the reduced sizes up.
        const long long storedW = (static_cast<long long>(width) + denom - 1) / denom;
        const long long storedH = (static_cast<long long>(height) + denom - 1) / denom;
        const long long w = swap ? storedH : storedW, h = swap ? storedW : storedH;
        if (wanted.width() > 0 && wanted.height() > 0 && w >= wanted.width() && h >= wanted.height())
            return denom;
    }
    return 1;
}

// One row of libjpeg's CMYK output as BGR. Adobe writes CMYK inverted
// (255 = no ink), where R = C x K / 255; other files are turned that way
// first.
void CmykRowToBgr(const JSAMPLE* cmyk, int width, bool inverted, std::uint8_t* d)
{
    for (int x = 0; x < width; ++x, d += 3) {
        int c = cmyk[std::size_t(x) * 4], m = cmyk[std::size_t(x) * 4 + 1], y = cmyk[std::size_t(x) * 4 + 2],
            k = cmyk[std::size_t(x) * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        d[0] = std::uint8_t((y * k + 127) / 255);
        d[1] = std::uint8_t((m * k + 127) / 255);
        d[2] = std::uint8_t((c * k + 127) / 255);
    }
}

// The source is either a memory block or an open file read in blocks (so a
// large photo costs no memory beyond its pixels and one block). Everything
// from jpeg_create_decompress to jpeg_destroy_decompress stays in this one
// function: libjpeg's errors jump back to its setjmp, past any frame in
// between without running its destructors.
bool Decode(const std::uint8_t* data, std::size_t size, std::FILE* file, CxImage& image,
            const ImageSizeNeed* need = nullptr, QSize* fullSize = nullptr)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.pub.output_message = [](j_common_ptr) {};
    // Everything that must survive a longjmp lives outside this frame's
    // registers: the vectors below are declared before setjmp.
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> cmyk;
    FileSource source;
    ExifReader exif;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        // What libjpeg reads after the last row is only the way to the end
        // marker: junk in its place (a copying tool's leftovers, binary
        // bytes that look like markers) changes nothing of a picture whose
        // scan held every unit, so that picture is shown, as libjpeg's own
        // tools show it. A scan whose data stopped short stays refused.
        if (err.rowsOut && !err.ranShort && OrientImage(image, exif.orientation))
            return true;
        image.Destroy();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    cinfo.client_data = &exif;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, ReadApp1);
    // The coefficient buffer of a multi-scan file is bounded (there is no
    // backing store: above the bound libjpeg refuses the file).
    cinfo.mem->max_memory_to_use = JpegMaxCoefficientBytes + JpegMemorySlackBytes;
    if (file)
        source.Attach(&cinfo, file);
    else
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!SizeWithinBudget(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool isCmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = isCmyk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.scale_num = 1;
    // A photo taken upright on a phone is stored on its side: it is turned
    // once decoded, on every path, and every size the caller sees is that
    // of the turned picture.
    const int orientation = exif.orientation;
    cinfo.scale_denom = need && *need ? ReducedScale(*need, cinfo.image_width, cinfo.image_height, orientation) : 1;
    if (fullSize)
        *fullSize = OrientedSize(QSize(int(cinfo.image_width), int(cinfo.image_height)), orientation);
    // A large photo on the image threads that have a free core now (each
    // takes one strip, and a strip held up on a busy core would hold up the
    // whole picture); anything that path does not take (it reads the
    // headers itself) continues here on one.
    const JpegParallelLimits limits = GetJpegParallelLimits();
    const int threads = data && size >= limits.fromBytes ? ImageThreadsFreeNow() : 1;
    if (threads >= 2 &&
        DecodeJpegParallel(data, size, int(cinfo.scale_denom), image, limits.minBytesPerThread, threads)) {
        jpeg_destroy_decompress(&cinfo);
        if (!OrientImage(image, orientation)) {
            image.Destroy();
            return false;
        }
        return true;
    }
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    if (!image.Create(w, h)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!isCmyk) {
        rows.resize(std::size_t(h));
        for (int i = 0; i < h; ++i)
            rows[std::size_t(i)] = image.GetRowBits(h - 1 - i);
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline,
                                cinfo.output_height - cinfo.output_scanline);
    } else {
        cmyk.resize(std::size_t(w) * 4);
        JSAMPROW row = cmyk.data();
        const bool inverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            const int line = int(cinfo.output_scanline);
            jpeg_read_scanlines(&cinfo, &row, 1);
            CmykRowToBgr(cmyk.data(), w, inverted, image.GetRowBits(h - 1 - line));
        }
    }
    if (err.reachedEnd && !EveryScanComplete(cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        image.Destroy();
        return false;
    }
    err.rowsOut = true;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (!OrientImage(image, orientation)) {
        image.Destroy();
        return false;
    }
    return true;
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    if (!JpegWithinBudget(data, size)) {
        image.Destroy();
        return false;
    }
    return Decode(data, size, nullptr, image);
}

namespace {

bool DecodeFile(std::FILE* file, CxImage& image, const ImageSizeNeed* need, QSize* fullSize)
{
    // A large photo is read whole: then it can be decoded on every thread.
    WholeFile whole;
    if (whole.Read(file, std::ftell(file))) {
        if (!JpegWithinBudget(whole.block, whole.size)) {
            image.Destroy();
            return false;
        }
        return Decode(whole.block, whole.size, nullptr, image, need, fullSize);
    }
    if (!JpegFileWithinBudget(file)) {
        image.Destroy();
        return false;
    }
    return Decode(nullptr, 0, file, image, need, fullSize);
}

} // namespace

bool DecodeJpegFile(std::FILE* file, CxImage& image)
{
    return DecodeFile(file, image, nullptr, nullptr);
}

bool DecodeJpegFileReduced(std::FILE* file, CxImage& image, const ImageSizeNeed& need, QSize& fullSize)
{
    return DecodeFile(file, image, &need, &fullSize);
}

} // namespace ImageCodecs
