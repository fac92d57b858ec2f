// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// libjpeg's skip_input_data for our sources, whose fill_input_buffer always
// gives bytes (past the end, an end-of-image marker): skips count bytes,
// refilling as often as it takes.
inline void SkipJpegInput(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr& pub = *cinfo->src;
    while (count > long(pub.bytes_in_buffer)) {
        count -= long(pub.bytes_in_buffer);
        pub.fill_input_buffer(cinfo);
    }
    if (count > 0) {
        pub.next_input_byte += count;
        pub.bytes_in_buffer -= std::size_t(count);
    }
}
