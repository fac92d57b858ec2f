// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The image class's side of bench/compare-imaging.
//   imaging_driver make-input <out.jpg> <width> <height>   write the test photo
//   imaging_driver convert <in> <out.bmp> <width> <height>  decode, resample (mode 0), write a BMP
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QFile>
#include <QString>

#include "bench/image/BenchInputs.h"
#include "platform/image/Image.h"

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "make-input") == 0) {
        const QByteArray jpeg = EncodeBenchJpeg(MakeBenchPhoto(std::atoi(argv[3]), std::atoi(argv[4])), 90);
        QFile file(QString::fromLocal8Bit(argv[2]));
        return (file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size()) ? 0 : 1;
    }
    if (argc == 6 && std::strcmp(argv[1], "convert") == 0) {
        const QString in = QString::fromLocal8Bit(argv[2]);
        CxImage image;
        if (!image.LoadImageFile(in, GetImageTypeFromExtension(in))) {
            std::fprintf(stderr, "cannot decode %s\n", argv[2]);
            return 1;
        }
        if (!image.ResampleImage(std::atoi(argv[4]), std::atoi(argv[5]), 0)) {
            std::fprintf(stderr, "cannot resample\n");
            return 1;
        }
        if (!image.SaveImageFile(QString::fromLocal8Bit(argv[3]), ImageTypeBmp)) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: imaging_driver make-input <out.jpg> <w> <h> | convert <in> <out.bmp> <w> <h>\n");
    return 2;
}
