// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// Images of the module in force, ready for widgets.

// A bitmap whose magenta pixels (255, 0, 255) become transparent, as the
// button and list images are drawn. Null when the id is missing.
QPixmap LoadMaskedBitmap(int id);
QImage MaskMagenta(const QImage& image);
// An icon resource (window, tray and list icons).
QIcon LoadIconResource(int id);
