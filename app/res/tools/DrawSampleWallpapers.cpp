// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Draws the sample wallpapers that a new installation shows until the user
// chooses pictures of their own:
//   DrawSampleWallpapers <app/res/images/wallpapers folder>
// Three landscapes of 1920 x 1080 in soft gradients (dawn hills, a lake at
// noon, dusk dunes), saved as JPEG. The files are committed; run this again
// only to change them.
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A ridge line across the whole width: a sum of slow waves around a height.
QPainterPath Ridge(double base, double amplitude, double phase, double waves)
{
    QPainterPath path;
    path.moveTo(0, kHeight);
    for (int x = 0; x <= kWidth; x += 8) {
        const double t = double(x) / kWidth;
        const double y = base + amplitude * (std::sin(t * waves * 2 * M_PI + phase) * 0.6 +
                                             std::sin(t * waves * 5.3 * M_PI + phase * 1.7) * 0.3 +
                                             std::sin(t * waves * 11.1 * M_PI + phase * 0.4) * 0.1);
        path.lineTo(x, y);
    }
    path.lineTo(kWidth, kHeight);
    path.closeSubpath();
    return path;
}

void Sky(QPainter& p, const QColor& top, const QColor& bottom)
{
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    p.fillRect(0, 0, kWidth, kHeight, sky);
}

void Sun(QPainter& p, QPointF centre, double radius, const QColor& colour)
{
    QRadialGradient glow(centre, radius * 4);
    QColor halo = colour;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    halo.setAlpha(0);
    glow.setColorAt(1, halo);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius * 4, radius * 4);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

void Layers(QPainter& p, const QList<QColor>& colours, double top, double step, double amplitude, double waves)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < colours.size(); ++i) {
        p.setBrush(colours[i]);
        p.drawPath(Ridge(top + i * step, amplitude * (1.0 - 0.15 * i), 1.3 * i + 0.5, waves + 0.4 * i));
    }
}

// The lake of "Lake at Noon" in front of its ridges: it mirrors the sky,
// darker towards the viewer, with a few glints on the water.
void Lake(QPainter& p)
{
    QLinearGradient water(0, 680, 0, kHeight);
    water.setColorAt(0, QColor(120, 180, 220));
    water.setColorAt(1, QColor(20, 70, 120));
    p.fillRect(0, 680, kWidth, kHeight - 680, water);
    p.setPen(QPen(QColor(255, 255, 255, 70), 3));
    for (int i = 0; i < 14; ++i) {
        const double y = 700 + i * i * 2.2;
        p.drawLine(QPointF(300 + i * 37 % 500, y), QPointF(520 + i * 53 % 700, y));
    }
}

// One sample wallpaper: its sky from top to bottom, its sun, its ridges from
// the back to the front (Layers), and what it draws in front of them.
struct Scene
{
    struct SkyLook
    {
        QColor top;
        QColor bottom;
    };
    struct SunLook
    {
        QPointF centre;
        double radius;
        QColor colour;
    };
    struct RidgesLook
    {
        QList<QColor> colours;
        double top;
        double step;
        double amplitude;
        double waves;
    };

    const char* fileName;
    SkyLook sky;
    SunLook sun;
    RidgesLook ridges;
    void (*foreground)(QPainter&);
};

QImage Draw(const Scene& scene)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Sky(p, scene.sky.top, scene.sky.bottom);
    Sun(p, scene.sun.centre, scene.sun.radius, scene.sun.colour);
    const Scene::RidgesLook& ridges = scene.ridges;
    Layers(p, ridges.colours, ridges.top, ridges.step, ridges.amplitude, ridges.waves);
    if (scene.foreground)
        scene.foreground(p);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawSampleWallpapers <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    const Scene scenes[] = {
        {"Dawn Hills.jpg",
         {QColor(64, 92, 160), QColor(250, 196, 150)},
         {QPointF(1380, 560), 60, QColor(255, 236, 200)},
         {{QColor(120, 120, 170), QColor(92, 100, 150), QColor(64, 78, 120), QColor(40, 54, 90)}, 560, 110, 70, 1.2},
         nullptr},
        {"Lake at Noon.jpg",
         {QColor(40, 120, 210), QColor(180, 220, 245)},
         {QPointF(420, 200), 50, QColor(255, 252, 235)},
         {{QColor(90, 140, 120), QColor(60, 110, 90)}, 520, 60, 90, 0.9},
         Lake},
        {"Dusk Dunes.jpg",
         {QColor(50, 30, 80), QColor(240, 120, 70)},
         {QPointF(960, 640), 90, QColor(255, 200, 120)},
         {{QColor(200, 110, 70), QColor(170, 85, 55), QColor(130, 60, 45), QColor(90, 40, 35)}, 620, 100, 45, 0.7},
         nullptr},
    };
    for (const Scene& scene : scenes) {
        if (!Draw(scene).save(folder.filePath(QString::fromLatin1(scene.fileName)), "JPEG", 88))
            return 1;
    }
    return 0;
}
