// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// GIF through giflib: the first frame on the logical screen, transparent and
// uncovered pixels black. Only records up to the first image are read, so a
// long animation costs no more than its first frame.
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/image/ByteReader.h"
#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {

namespace {

// Feeds giflib from a memory buffer and paints the frame it decodes into a CxImage. DecodeGif
// hands its ByteReader to giflib as UserData, and this callback copies from it, returning a short
// count at the end of the data. The record loop remembers the transparent index from extensions
// until an image descriptor comes, then decodes the rows one by one, and putLine places each on
// the screen.
int ReadData(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<ByteReader*>(gif->UserData);
    return int(reader->Read(out, std::size_t(length < 0 ? 0 : length)));
}

// Closes the giflib handle on each way out of DecodeGif; the handle is null when opening failed.
struct GifCloser
{
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

} // namespace

// The caller's image is not touched before Create; a row that fails to decode later destroys it,
// so no half-painted picture is left.
bool DecodeGif(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    // Declared before the closer, so it outlives the giflib handle that points to it.
    ByteReader reader(data, size);
    int error = 0;
    GifCloser gif{DGifOpen(&reader, ReadData, &error)};
    if (!gif.gif)
        return false;
    // No pixel index is negative, so -1 means that nothing is transparent.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.gif, &record) == GIF_ERROR)
            return false;
        if (record == TERMINATE_RECORD_TYPE)
            return false; // no image at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.gif, &code, &ext) == GIF_ERROR)
                return false;
            // ext[0] is the length of the block and its data start at ext + 1; a graphics control
            // block needs four bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read up to the null that ends them, or the next
            // record type would be read from the middle of the extension.
            while (ext) {
                if (DGifGetExtensionNext(gif.gif, &ext) == GIF_ERROR)
                    return false;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.gif) == GIF_ERROR)
            return false;
        const GifImageDesc& desc = gif.gif->Image;
        // The frame's own colour table goes before the global one; with neither, the indexes have
        // no colours.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.gif->SColorMap;
        if (!map || !SizeWithinBudget(desc.Width, desc.Height))
            return false;
        // The logical screen, unless it is missing or absurd; then the frame.
        int sw = gif.gif->SWidth, sh = gif.gif->SHeight;
        if (!SizeWithinBudget(sw, sh)) {
            sw = desc.Width;
            sh = desc.Height;
        }
        if (!image.Create(sw, sh))
            return false;
        for (int y = 0; y < sh; ++y)
            std::memset(image.GetRowBits(y), 0, std::size_t(image.GetRowStride()));
        std::vector<GifPixelType> line(std::size_t(desc.Width));
        const auto putLine = [&](int frameRow) {
            const int y = desc.Top + frameRow; // from the top of the screen
            if (y < 0 || y >= sh)
                return;
            // Image rows count from the bottom: on a screen 100 high, frame row 5 with Top 10 is y
            // 15 and goes to row 84.
            std::uint8_t* d = image.GetRowBits(sh - 1 - y);
            for (int i = 0; i < desc.Width; ++i) {
                const int x = desc.Left + i;
                const int index = line[std::size_t(i)];
                // Skipped pixels keep the zero bytes written above. The index is checked against
                // the table's size because a pixel may name a colour past its end.
                if (x < 0 || x >= sw || index == transparent || index >= map->ColorCount)
                    continue;
                const GifColorType& c = map->Colors[index];
                std::uint8_t* p = d + std::size_t(x) * 3;
                p[0] = c.Blue;
                p[1] = c.Green;
                p[2] = c.Red;
            }
        };
        if (desc.Interlace) {
            // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4,
            // then 2, 6, then 1, 3, 5, 7, 9.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int row = start[pass]; row < desc.Height; row += step[pass]) {
                    if (DGifGetLine(gif.gif, line.data(), desc.Width) == GIF_ERROR) {
                        image.Destroy();
                        return false;
                    }
                    putLine(row);
                }
            }
        } else {
            for (int row = 0; row < desc.Height; ++row) {
                if (DGifGetLine(gif.gif, line.data(), desc.Width) == GIF_ERROR) {
                    image.Destroy();
                    return false;
                }
                putLine(row);
            }
        }
        return true;
    }
}

} // namespace ImageCodecs
