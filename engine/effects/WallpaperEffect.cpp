// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/effects/WallpaperEffect.h"

#include "platform/resources/Resources.h"

namespace {

struct EffectNames
{
    const char* stored;
    const char* display; // the English text of the string table
};

// Indexed by type - 1.
constexpr EffectNames kEffectNames[] = {
    {"Blur", "Blur"},
    {"Chessboard", "Chessboard"},
    {"Interlace", "Interlace"},
    {"Mirror", "Mirror"},
    {"Monochrome", "Monochrome"},
    {"Negative", "Negative"},
    {"Pixelate", "Pixalization"},
    {"Ripples", "Ripples"},
    {"Rotate RGB 1", "Rotate RGB 1"},
    {"Rotate RGB 2", "Rotate RGB 2"},
    {"Saturate", "Saturate"},
    {"Tiles", "Tiles"},
    {"Weave", "Weave"},
};

constexpr int kFirstDisplayStringId = 5098;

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
    const QString text = LoadResString(kFirstDisplayStringId + type - 1);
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
