// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QByteArray>

#include "platform/image/Image.h"

// Inputs made at run time, the same on every run: a photo-like picture
// (smooth gradients with fine detail and noise, so that JPEG has real work).
CxImage MakeBenchPhoto(int width, int height);

// A baseline JPEG of the image at the given quality (4:2:0), via libjpeg.
QByteArray EncodeBenchJpeg(const CxImage& image, int quality = 90);
