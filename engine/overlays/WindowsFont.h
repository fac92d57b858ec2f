// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QFont>
#include <QString>

// A font as the product describes it (the fields of a Windows logical font it
// uses), and its Qt counterpart with the metrics the text drawing relies on.
//
// Height: a positive value is the cell height (ascent + descent) in pixels, a
// negative value the character height (the em size) in pixels, 0 a default
// size. Face names resolve through fontconfig ("Arial" and "Times New Roman"
// find their metric twins of fonts-liberation2); an unknown face falls back to
// the system's default sans-serif font, as Windows falls back to its default
// GUI font.

enum WindowsFontQuality : int
{
    DefaultQuality = 0,
    DraftQuality = 1,
    ProofQuality = 2,
    NonAntialiasedQuality = 3,
    AntialiasedQuality = 4,
    ClearTypeQuality = 5,
};

inline constexpr int DefaultCharSet = 1;
inline constexpr int EastEuropeCharSet = 238;
inline constexpr int FontWeightNormal = 400;
inline constexpr int FontWeightBold = 700;

struct WindowsFont
{
    int height = 0;
    int weight = FontWeightNormal;
    bool italic = false;
    int charSet = DefaultCharSet;
    int quality = DefaultQuality;
    QString faceName; // at most 31 characters are used
};

// A Qt font ready to draw, with the integer metrics of one text line. Text is
// always greyscale anti-aliased (never sub-pixel coloured) except for
// NonAntialiasedQuality, which draws hard edges.
struct ResolvedFont
{
    QFont font;
    int ascent = 0;     // baseline below the line's top, in pixels
    int lineHeight = 0; // cell height: the height of one line of text
};

ResolvedFont ResolveWindowsFont(const WindowsFont& font);
