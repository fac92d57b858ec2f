// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstdint>

#include <QString>

#include "engine/overlays/WindowsFont.h"
#include "platform/image/Image.h"

// The information text over the wallpaper: one or several lines (such as the
// image's file name) in white with a one-pixel black outline on one monitor,
// optionally over a translucent coloured bar across that monitor. The text is
// rasterised into a greyscale mask and blended onto the canvas pixel by pixel.
//
// Plain functions over the canvas: the caller reads the settings, replaces the
// text's variables and chooses the monitor. Threads: runs on the thread that
// composes.

enum ImageTextAlign : int
{
    ImageTextAlignLeft = 0,
    ImageTextAlignCenter = 1,
    ImageTextAlignRight = 2,
};

// One text block to draw.
struct ImageTextInfo
{
    QString text; // at most 4095 characters are drawn
    WindowsFont font;
    ColorRef foreground = 0;
    int align = ImageTextAlignCenter;
    std::uint8_t smooth = 1; // 1: anti-aliased edges, 0: hard edges
    std::uint8_t opaque = 1; // sets the block's margin (no box is drawn)
    ColorRef background = 0;
    float backgroundOpacity = 0.0f;
    std::uint8_t outline = 0;
    std::uint8_t rounding = 20; // percent of the line height; sets the margin
};

// The initial record: font height -36, weight 400, character set 238, proof
// quality, face "Arial", foreground RGB(255, 255, 160), background
// RGB(0, 80, 160), background opacity 0, smooth 1, opaque 1, outline 0,
// rounding 20, centred.
void InitImageTextInfo(ImageTextInfo& info);

// Draws the text and its bar on the monitor `monitor` (canvas coordinates,
// exclusive right and bottom). size: font size fraction (1 gives a font one
// sixtieth of the monitor's height); align: 0 left, 1 centre, 2 right;
// barOpacity: 0..1; barColor: 0x00BBGGRR; position: 0 puts the text at the top
// of the monitor, 1 at its bottom. Nothing is drawn outside the monitor.
void DrawInfoText(const EdgeRect& monitor, const QString& text, CxImage& canvas, const QString& fontName, float size,
                  int align, bool barShown, float barOpacity, ColorRef barColor, float position);

// Draws one text block whose lower edge (before the margin) lies on row y
// counted from the top and which is anchored at column x by its alignment
// (left edge, centre or right edge). The record is normalised in place (an
// alignment outside 0..2 becomes centred, a rounding above 50 becomes 10, an
// opacity outside 0..1 becomes 0). Only pixels inside `clip` (canvas
// coordinates; the whole canvas when null) are changed. Returns 1 when drawn,
// 0 when the mask could not be made; draws nothing for an empty canvas.
int DrawTextOnImage(CxImage& canvas, int x, int y, ImageTextInfo& info, const EdgeRect* clip = nullptr);

// The height in pixels of the block DrawTextOnImage draws for the record
// (text lines plus twice the margin).
int MeasureTextBlockHeight(const ImageTextInfo& info);
