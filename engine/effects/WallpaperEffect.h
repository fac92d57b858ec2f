// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// The image effects a wallpaper theme list can hold; the numbers are the
// effect types, the words stored in Effects.xml are GetEffectStoredName's.
enum WallpaperEffectType : int
{
    WallpaperEffectUnknown = 0,
    WallpaperEffectBlur = 1,
    WallpaperEffectChessboard = 2,
    WallpaperEffectInterlace = 3,
    WallpaperEffectMirror = 4,
    WallpaperEffectMonochrome = 5,
    WallpaperEffectNegative = 6,
    WallpaperEffectPixelate = 7,
    WallpaperEffectRipples = 8,
    WallpaperEffectRotateRGB1 = 9,
    WallpaperEffectRotateRGB2 = 10,
    WallpaperEffectSaturate = 11,
    WallpaperEffectTiles = 12,
    WallpaperEffectWeave = 13,
};

inline constexpr int kFirstWallpaperEffect = WallpaperEffectBlur;
inline constexpr int kLastWallpaperEffect = WallpaperEffectWeave;

// One effect of a wallpaper theme list: applied to a composed wallpaper when
// its probability (percent) is at least a random number from 1 to 100.
class CWallpaperEffect
{
  public:
    CWallpaperEffect() = default;
    CWallpaperEffect(int effectType, int effectProbability) : type(effectType), probability(effectProbability) {}

    int type = WallpaperEffectUnknown; // WallpaperEffectType
    int probability = 100;
};

// The name the user sees (the engine's texts IDS_EFFECT_BLUR..IDS_EFFECT_WEAVE),
// empty for other types.
QString GetEffectDisplayName(int type);
// The word stored in Effects.xml, empty for other types.
QString GetEffectStoredName(int type);
// The type whose stored word equals the text exactly (with case); 0 when none.
int GetEffectTypeFromName(const QString& name);
