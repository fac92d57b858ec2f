// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/overlays/WindowsFont.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

namespace {

// Large enough that the metrics of the scaled font give the design ratio of
// cell height to em size precisely.
constexpr int ReferencePixelSize = 2048;
// Windows' default height for a logical font of height 0 (12 points at 96
// dots per inch).
constexpr int DefaultEmPixels = 16;

QFont BaseFont(const WindowsFont& wf)
{
    QFont font;
    const QString face = wf.faceName.left(31);
    if (!face.isEmpty())
        font.setFamily(face);
    font.setStyleHint(QFont::SansSerif);
    const int weight = wf.weight <= 0 ? FontWeightNormal : std::clamp(wf.weight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(wf.italic);
    // GDI lays text out without pair kerning.
    font.setKerning(false);
    // Grey anti-aliasing only: the text masks read one channel.
    font.setStyleStrategy(wf.quality == NonAntialiasedQuality
                              ? QFont::NoAntialias
                              : QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

// Cell height (ascent + descent) per pixel of em size, and the ascent's share
// of the cell.
struct CellRatio
{
    double cellPerEm = 1.0;
    double ascentShare = 0.8;
};

CellRatio MeasureCellRatio(QFont font)
{
    font.setPixelSize(ReferencePixelSize);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    CellRatio ratio;
    if (cell > 0) {
        ratio.cellPerEm = cell / ReferencePixelSize;
        ratio.ascentShare = metrics.ascent() / cell;
    }
    return ratio;
}

} // namespace

ResolvedFont ResolveWindowsFont(const WindowsFont& wf)
{
    ResolvedFont resolved;
    resolved.font = BaseFont(wf);
    if (wf.height > 0) {
        // A positive height asks for this cell height: the em size follows
        // from the face's design metrics, and a line is exactly that high.
        const CellRatio ratio = MeasureCellRatio(resolved.font);
        resolved.font.setPixelSize(std::max(1, int(std::lround(wf.height / ratio.cellPerEm))));
        resolved.lineHeight = wf.height;
        resolved.ascent = int(std::lround(wf.height * ratio.ascentShare));
    } else {
        resolved.font.setPixelSize(wf.height < 0 ? -wf.height : DefaultEmPixels);
        const QFontMetrics metrics(resolved.font);
        resolved.ascent = metrics.ascent();
        resolved.lineHeight = metrics.ascent() + metrics.descent();
    }
    return resolved;
}
