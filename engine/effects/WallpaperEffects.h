// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>

#include <QList>

class CxImage;
class IRandomSource;

// The thirteen pixel effects a wallpaper theme list can apply to the composed
// canvas, and the step that applies a list of them by their probabilities.
//
// The effects are plain functions over rows of pixels: they read no settings
// and draw no random numbers themselves. They change blue, green and red only
// and work in place on the canvas rows (no per-pixel calls through the image
// class). Results never depend on the number of threads.
//
// Threads: everything here runs on the thread that composes (the update worker
// or the user-interface thread).

// Rows of 24-bit pixels (blue, green, red bytes), counted from the TOP of the
// picture. For the canvas, whose rows are stored bottom-up, `top` points at
// the last stored row and `step` is negative.
struct EffectPixels
{
    std::uint8_t* top = nullptr;
    std::ptrdiff_t step = 0;
    int width = 0;
    int height = 0;

    std::uint8_t* Row(int y) const { return top + std::ptrdiff_t(y) * step; }
    bool IsEmpty() const { return width <= 0 || height <= 0 || top == nullptr; }
};

// The canvas's rows in screen order (empty for an image without pixels).
EffectPixels EffectPixelsOf(CxImage& image);

// One entry of a theme list's effect list as the effects need it: the effect
// type (1..13, the numbers of the theme-list files) and its probability in
// percent (100 always applies, 0 never).
struct WallpaperEffectChoice
{
    int type = 0;
    int probability = 100;
};

// Applies the list in order. For each entry one random number r is drawn
// (also for probability 0 and for unknown types); the effect is applied when
// its probability is at least (r mod 100) + 1. A null list does nothing and
// draws nothing.
void ApplyWallpaperEffects(CxImage& canvas, const QList<WallpaperEffectChoice>* effects, IRandomSource& random);

// Applies one effect by its type; false (and nothing changed) for a type
// outside 1..13.
bool ApplyWallpaperEffect(const EffectPixels& pixels, int type);

// The effects, by type number:
void EffectBlur(const EffectPixels& pixels);       // 1: 16 x 16 box, in place
void EffectChessboard(const EffectPixels& pixels); // 2: 32-pixel squares +-16
void EffectInterlace(const EffectPixels& pixels);  // 3: odd rows black
void EffectMirror(const EffectPixels& pixels);     // 4: left-right flip
void EffectMonochrome(const EffectPixels& pixels); // 5: mean of the channels
void EffectNegative(const EffectPixels& pixels);   // 6: inverted channels
void EffectPixelate(const EffectPixels& pixels);   // 7: 8 x 8 blocks
void EffectRipples(const EffectPixels& pixels);    // 8: circular waves
void EffectRotateRGB1(const EffectPixels& pixels); // 9: red<-blue, green<-red, blue<-green
void EffectRotateRGB2(const EffectPixels& pixels); // 10: red<-green, green<-blue, blue<-red
void EffectSaturate(const EffectPixels& pixels);   // 11: 128 + c / 2
void EffectTiles(const EffectPixels& pixels);      // 12: bevelled 64-pixel tiles
void EffectWeave(const EffectPixels& pixels);      // 13: woven strips in 124-pixel cells

// Shades the 24 columns from..from+23 (ShadeRowRange) or rows from..from+23
// (ShadeColumnRange) over the span of rows (columns) spanFrom..spanTo-1 with a
// gradient from full colour at the bright end to a quarter at the dim end.
// brightAtLow: the bright end is the lower coordinate. Pixels outside the
// picture are skipped.
void ShadeRowRange(const EffectPixels& pixels, bool brightAtLow, int from, int spanFrom, int spanTo);
void ShadeColumnRange(const EffectPixels& pixels, bool brightAtLow, int from, int spanFrom, int spanTo);
