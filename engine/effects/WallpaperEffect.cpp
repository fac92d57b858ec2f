// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/effects/WallpaperEffect.h"

#include "EngineResourceIds.h"
#include "platform/resources/Resources.h"

namespace {

struct EffectNames
{
    const char* stored;
    const char* display; // the English text of the string table
    int displayId;       // its string in the engine's texts
};

// Indexed by type - 1.
constexpr EffectNames kEffectNames[] = {
    {"Blur", "Blur", IDS_EFFECT_BLUR},
    {"Chessboard", "Chessboard", IDS_EFFECT_CHESSBOARD},
    {"Interlace", "Interlace", IDS_EFFECT_INTERLACE},
    {"Mirror", "Mirror", IDS_EFFECT_MIRROR},
    {"Monochrome", "Monochrome", IDS_EFFECT_MONOCHROME},
    {"Negative", "Negative", IDS_EFFECT_NEGATIVE},
    {"Pixelate", "Pixalization", IDS_EFFECT_PIXELIZATION},
    {"Ripples", "Ripples", IDS_EFFECT_RIPPLES},
    {"Rotate RGB 1", "Rotate RGB 1", IDS_EFFECT_ROTATE_RGB_1},
    {"Rotate RGB 2", "Rotate RGB 2", IDS_EFFECT_ROTATE_RGB_2},
    {"Saturate", "Saturate", IDS_EFFECT_SATURATE},
    {"Tiles", "Tiles", IDS_EFFECT_TILES},
    {"Weave", "Weave", IDS_EFFECT_WEAVE},
};

bool IsKnownType(int type)
{
    return type >= kFirstWallpaperEffect && type <= kLastWallpaperEffect;
}

} // namespace

QString GetEffectDisplayName(int type)
{
    if (!IsKnownType(type))
        return QString();
    // The string table of the language in force; the built-in English text
    // serves programs that carry no string table.
    const QString text = LoadResString(kEffectNames[type - 1].displayId);
    return text.isEmpty() ? QString::fromLatin1(kEffectNames[type - 1].display) : text;
}

QString GetEffectStoredName(int type)
{
    return IsKnownType(type) ? QString::fromLatin1(kEffectNames[type - 1].stored) : QString();
}

int GetEffectTypeFromName(const QString& name)
{
    for (int type = kFirstWallpaperEffect; type <= kLastWallpaperEffect; ++type) {
        if (name == QLatin1String(kEffectNames[type - 1].stored))
            return type;
    }
    return WallpaperEffectUnknown;
}
