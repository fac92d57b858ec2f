// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/Image.h"

bool CxImage::ResampleImage(int newWidth, int newHeight, int /*mode*/)
{
    return IsImageValid() && newWidth == m_width && newHeight == m_height;
}

bool CxImage::RotateImage(float /*angle*/)
{
    return IsImageValid();
}
