// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/Image.h"

ImageType GetImageTypeFromExtension(const QString&)
{
    return ImageTypeUnknown;
}
void FitRectKeepAspect(ImageRect& out, const ImageRect& bounds, const ImageRect&)
{
    out = bounds;
}
ColorRef ComputeAverageColor(const CxImage&)
{
    return 0;
}
PixelMatrix AllocPixelMatrix(int, int)
{
    return {};
}
void ReadPixelMatrix(const CxImage&, PixelMatrix&, int, int) {}
void WritePixelMatrix(CxImage&, const PixelMatrix&, int, int) {}
void PasteImageWithAlpha(CxImage&, const CxImage&, int, int) {}
void CopyImageRect(const ImageRect&, CxImage&, const CxImage&, int, int) {}
void DrawGreyFrame(CxImage&, int, int, int, int) {}
bool MakeFramedPhoto(CxImage&, CxImage&, int, int, const std::function<int()>&)
{
    return false;
}
void BlendImageAt(const CxImage&, CxImage&, int, int) {}
