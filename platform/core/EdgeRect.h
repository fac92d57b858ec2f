// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QRect>

// A rectangle with exclusive right and bottom edges (left, top, right,
// bottom): (0, 0, 1920, 1080) is a 1920 x 1080 monitor. The compositor, the
// monitor layout and the image helpers measure in these, as the Windows
// convention that the stored settings follow does.
//
// Mind that QRect::right() and QRect::bottom() are INCLUSIVE (x + width - 1):
// code converts between the two with ToEdgeRect() / FromEdgeRect() below, and
// nowhere else.
struct EdgeRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const EdgeRect&) const = default;
};

inline EdgeRect ToEdgeRect(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

inline QRect FromEdgeRect(const EdgeRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
