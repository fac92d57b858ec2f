// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// Writes the byte-order mark FF FE and the text in UTF-16LE, line ends as
// they are. The file is written beside the target and renamed over it, so a
// failed write (a full disk) reports false and keeps the old file whole.
bool WriteTextFile(const QString& filePath, const QString& text);

// Reads a whole file as text: UTF-16LE after an FF FE mark, otherwise 8-bit
// text (UTF-8 when valid, else Windows-1252). The text ends at the first zero
// character. False, with `text` untouched, when the file cannot be read,
// is not a regular file (a FIFO is never waited on) or is larger than
// maxBytes.
bool ReadTextFile(const QString& filePath, QString& text, qint64 maxBytes = qint64(1) << 30);
