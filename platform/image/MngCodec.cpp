// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// MNG and JNG through libmng: the first frame, composed over black. Reading
// stops at the first complete frame: from then on the stream reads as ended
// and nothing is cached for playback, so neither a long animation nor an
// endless loop (a TERM chunk, as every looping animation has) keeps the
// decoder busy; libmng's allocations are capped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <libmng.h>

#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {

namespace {

struct MngState
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    CxImage* image;
    bool gotHeader = false;
    bool gotFrame = false;
    std::vector<std::uint8_t> scratch;
};

// libmng's allocator has no context: the cap is counted per thread.
constexpr std::size_t MngMemoryCap = std::size_t(3) * ImagePixelBudget;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): libmng's allocator has no context
thread_local std::size_t t_mngAllocated = 0;

mng_ptr MNG_DECL Alloc(mng_size_t len)
{
    if (len > MngMemoryCap - t_mngAllocated)
        return nullptr;
    void* p = std::calloc(1, len);
    if (p)
        t_mngAllocated += len;
    return p;
}

void MNG_DECL Free(mng_ptr p, mng_size_t len)
{
    if (p) {
        t_mngAllocated -= std::min<std::size_t>(len, t_mngAllocated);
        std::free(p);
    }
}

MngState* State(mng_handle h)
{
    return static_cast<MngState*>(mng_get_userdata(h));
}

mng_bool MNG_DECL OpenStream(mng_handle)
{
    return MNG_TRUE;
}
mng_bool MNG_DECL CloseStream(mng_handle)
{
    return MNG_TRUE;
}

mng_bool MNG_DECL ReadData(mng_handle h, mng_ptr buf, mng_uint32 len, mng_uint32p read)
{
    MngState* s = State(h);
    // After the first frame the stream is over: libmng would otherwise
    // read and show every further frame.
    const std::size_t n = s->gotFrame ? 0 : std::min<std::size_t>(len, s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    *read = mng_uint32(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL ProcessHeader(mng_handle h, mng_uint32 w, mng_uint32 height)
{
    MngState* s = State(h);
    if (s->gotHeader || !SizeWithinBudget(w, height) || !s->image->Create(int(w), int(height)))
        return MNG_FALSE;
    for (int y = 0; y < s->image->GetImageHeight(); ++y)
        std::memset(s->image->GetRowBits(y), 0, std::size_t(s->image->GetRowStride()));
    s->gotHeader = true;
    return mng_set_canvasstyle(h, MNG_CANVAS_BGR8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL CanvasLine(mng_handle h, mng_uint32 line)
{
    MngState* s = State(h);
    CxImage* image = s->image;
    if (int(line) >= image->GetImageHeight())
        return nullptr;
    // libmng may draw on after the first frame before it notices the stop:
    // those rows go to a scratch line.
    if (s->gotFrame) {
        s->scratch.resize(std::size_t(image->GetRowStride()));
        return s->scratch.data();
    }
    return image->GetRowBits(image->GetImageHeight() - 1 - int(line));
}

mng_bool MNG_DECL Refresh(mng_handle h, mng_uint32, mng_uint32, mng_uint32, mng_uint32)
{
    // The first frame is complete: stop here (the refused refresh and the
    // ended stream both end the display).
    State(h)->gotFrame = true;
    return MNG_FALSE;
}

mng_uint32 MNG_DECL TickCount(mng_handle)
{
    return 0;
}
mng_bool MNG_DECL SetTimer(mng_handle, mng_uint32)
{
    return MNG_TRUE;
}
mng_bool MNG_DECL OnError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32, mng_pchar)
{
    return MNG_FALSE;
}

} // namespace

bool DecodeMng(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    MngState state{data, size, 0, &image, false, false, {}};
    mng_handle h = mng_initialize(&state, Alloc, Free, MNG_NULL);
    if (!h)
        return false;
    bool ok = mng_setcb_openstream(h, OpenStream) == MNG_NOERROR &&
              mng_setcb_closestream(h, CloseStream) == MNG_NOERROR && mng_setcb_readdata(h, ReadData) == MNG_NOERROR &&
              mng_setcb_processheader(h, ProcessHeader) == MNG_NOERROR &&
              mng_setcb_getcanvasline(h, CanvasLine) == MNG_NOERROR && mng_setcb_refresh(h, Refresh) == MNG_NOERROR &&
              mng_setcb_gettickcount(h, TickCount) == MNG_NOERROR && mng_setcb_settimer(h, SetTimer) == MNG_NOERROR &&
              mng_setcb_errorproc(h, OnError) == MNG_NOERROR && mng_set_bgcolor(h, 0, 0, 0) == MNG_NOERROR &&
              mng_set_doprogressive(h, MNG_FALSE) == MNG_NOERROR &&
              // Without a playback cache a TERM chunk has nothing to loop over.
              mng_set_cacheplayback(h, MNG_FALSE) == MNG_NOERROR;
    if (ok) {
        // The result code is an error after the deliberate stop at the
        // first frame; a shown frame is what counts.
        mng_readdisplay(h);
        ok = state.gotHeader && state.gotFrame;
    }
    mng_cleanup(&h);
    if (!ok)
        image.Destroy();
    return ok;
}

} // namespace ImageCodecs
