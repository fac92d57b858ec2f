// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QMap>
#include <QString>

// The version block that our programs carry (FileDescription, ProductName,
// FileVersion, CompanyName, ProductVersion, InternalName ...), so that lists
// of programs, screensavers in particular, can show a proper name.
//
// A program gets one with orvela_add_version_block() in CMake
// (platform/system/VersionBlock.cmake), which compiles the texts into the
// ELF section ".orvela_version" as
//   "ORVELA-VERSION-1\0" key "\0" value "\0" ... "\0"
// (UTF-8 texts, the list ends with an empty key).
struct VersionBlock
{
    QMap<QString, QString> values; // by key, e.g. "FileDescription"

    QString Value(const QString& key) const { return values.value(key); }
};

// The name of the section and the text it starts with.
inline constexpr const char kVersionSectionName[] = ".orvela_version";
inline constexpr const char kVersionBlockMagic[] = "ORVELA-VERSION-1";

// Reads the version block of any file. Nothing when the file cannot be read,
// is not an ELF file (a script, a text), is damaged, or has no block.
std::optional<VersionBlock> ReadVersionBlock(const QString& path);

// Parses the section's bytes; nothing when they are not a version block.
std::optional<VersionBlock> ParseVersionBlock(const QByteArray& sectionBytes);
