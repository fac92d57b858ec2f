// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/InfoText.h"

// Accepts the text's drawing parameters and returns, leaving the canvas untouched.
void DrawInfoText(const ImageRect&, const QString&, CxImage&, const QString&, float, int, bool, float, ColorRef, float)
{
}
