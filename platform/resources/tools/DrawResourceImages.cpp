// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Draws the main program's button bitmaps and icons into its resource folder,
// and the dialog shell's OK, Cancel and Help bitmaps (the platform's part of
// every program's module) into the platform's:
//   DrawResourceImages <app/res folder> <platform/resources/common folder>
// Bitmaps are 16 x 16 (3018 is the large monitor frame, 3020 two images side
// by side) on magenta, the colour the buttons and lists take as transparent;
// edges are drawn smooth and then flattened onto a light button face, so no
// half-magenta pixel is left. Icons are 32 x 32 with an alpha channel. The
// PNGs are committed; run this again only to change them.
#include <cmath>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A table pairs image ids with drawing functions, and main walks it from top to bottom: it makes a
// transparent canvas, lets the function paint on it, turns the result into a keyed bitmap or an
// alpha icon, and saves it as a PNG. The drawing functions compose their pictures from shared
// shape helpers that fit themselves into a rectangle or around a centre. Helpers leave their pen
// and brush set on the painter, so whatever draws directly after one has to set its own. Shapes
// drawn later cover earlier ones, which makes the order of calls part of each picture.
const QColor kGreen(34, 139, 34);
const QColor kGreenLight(80, 190, 80);
const QColor kRed(200, 30, 30);
const QColor kBlue(30, 90, 190);
const QColor kInk(60, 60, 60);
const QColor kPaper(252, 252, 248);
const QColor kFolder(232, 184, 64);
const QColor kFolderDark(176, 128, 24);
const QColor kScreen(70, 130, 200);

using Draw = void (*)(QPainter&);

QImage Canvas(int w, int h)
{
    // A new QImage holds undefined pixels, so the fill is what makes the untouched parts
    // transparent.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Transparent -> magenta, opaque -> colour over a light button face.
QImage Flatten(const QImage& drawn)
{
    // The output format has no alpha, so transparency survives only as the key colour written
    // below.
    QImage out(drawn.size(), QImage::Format_RGB32);
    const QColor face(240, 240, 240);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = QColor::fromRgba(drawn.pixel(x, y));
            // The cut-off is on a scale of 0 to 255: an edge pixel about a quarter covered (alpha
            // 64) becomes magenta, while one half covered (alpha 128) stays part of the picture.
            // Raising the limit makes shapes thinner, lowering it makes them fatter.
            if (c.alpha() < 110) {
                out.setPixel(x, y, qRgb(255, 0, 255));
                continue;
            }
            const double a = c.alphaF();
            // Blends of colour channels, never negative: adding a half rounds them.
            // NOLINTBEGIN(bugprone-incorrect-roundings)
            out.setPixel(x, y,
                         qRgb(int(c.red() * a + face.red() * (1 - a) + 0.5),
                              int(c.green() * a + face.green() * (1 - a) + 0.5),
                              int(c.blue() * a + face.blue() * (1 - a) + 0.5)));
            // NOLINTEND(bugprone-incorrect-roundings)
        }
    }
    return out;
}

// Two crossing bars form the sign. Their thickness comes from the width alone, so a 12-unit box
// gets bars 3.75 thick.
void Plus(QPainter& p, const QRectF& r, const QColor& color = kGreen)
{
    const double t = r.width() / 3.2;
    const QPointF c = r.center();
    QPainterPath path;
    path.addRect(QRectF(r.left(), c.y() - t / 2, r.width(), t));
    path.addRect(QRectF(c.x() - t / 2, r.top(), t, r.height()));
    // The bars overlap in the middle. Under the default odd-even rule that square would count as
    // outside and become a hole, so the rule has to be set before simplified() merges both bars
    // into one outline without inner edges.
    path.setFillRule(Qt::WindingFill);
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color);
    p.drawPath(path.simplified());
}

// The round caps reach half the pen width beyond the corners, so the rectangle needs that much
// room around it: corners at 3 and 13 with width 3 paint from 1.5 to 14.5.
void Cross(QPainter& p, const QRectF& r, const QColor& color, double width)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void Picture(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(150, 200, 240));
    p.drawRect(r);
    QPainterPath hills;
    // The hills stay half a unit inside the rectangle because the frame's 1-wide pen covers that
    // much of its inner side. With y growing downwards, the peaks lie at 35% and 75% of the width
    // and the valley between them at 60%.
    hills.moveTo(r.left() + 0.5, r.bottom() - 0.5);
    hills.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.45);
    hills.lineTo(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.3);
    hills.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.6);
    hills.lineTo(r.right() - 0.5, r.bottom() - 0.5);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 150, 60));
    p.drawPath(hills);
    p.setBrush(QColor(250, 210, 60));
    // Both radii come from the width, which keeps the sun round in a rectangle that is not square.
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.28), r.width() * 0.1, r.width() * 0.1);
}

// The heights add up to the whole rectangle: 78% body, 12% neck, 10% foot. The screen is inset by
// a fixed 2 units, not by a share, so the body must be more than 4 units high and wide to show any
// screen.
void Monitor(QPainter& p, const QRectF& r)
{
    const QRectF body(r.left(), r.top(), r.width(), r.height() * 0.78);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(210, 210, 215));
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setBrush(kScreen);
    p.drawRect(body.adjusted(2, 2, -2, -2));
    p.setBrush(QColor(150, 150, 155));
    p.drawRect(QRectF(r.center().x() - r.width() * 0.1, body.bottom(), r.width() * 0.2, r.height() * 0.12));
    p.drawRect(
        QRectF(r.center().x() - r.width() * 0.3, r.bottom() - r.height() * 0.1, r.width() * 0.6, r.height() * 0.1));
}

// The page's upper right corner is cut off by 30% of the width. Text lines begin at 35% of the
// height and stop short of the bottom edge: a sheet 11 high with its top at 0.5 gets lines at
// 4.35, 6.85 and 9.35.
void Sheet(QPainter& p, const QRectF& r, bool lines = true)
{
    const double fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    if (lines) {
        p.setPen(QPen(QColor(140, 140, 150), 1));
        // A few lines 2.5 pixels apart; the sum's rounding error is far below a pixel.
        // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
        for (double y = r.top() + r.height() * 0.35; y < r.bottom() - 1.5; y += 2.5)
            p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

void Folder(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kFolderDark, 1));
    p.setBrush(kFolder.darker(110));
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left(), r.top() + 1);
    back.lineTo(r.left() + r.width() * 0.4, r.top() + 1);
    back.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.2);
    back.lineTo(r.right(), r.top() + r.height() * 0.2);
    back.lineTo(r.right(), r.bottom());
    back.closeSubpath();
    p.drawPath(back);
    // The lighter front is drawn second and leans to the right, so the darker back with its tab
    // shows only above and beside it.
    p.setBrush(kFolder);
    QPainterPath front;
    front.moveTo(r.left(), r.bottom());
    front.lineTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.38);
    front.lineTo(r.right() + 0.5, r.top() + r.height() * 0.38);
    front.lineTo(r.right() - r.width() * 0.1, r.bottom());
    front.closeSubpath();
    p.drawPath(front);
}

// The arrow points up at angle 0 and turns clockwise in degrees: 90 points right, 180 down. The
// rectangle describes it before turning, so one that is not square would have its width and height
// swapped at 90.
void Arrow(QPainter& p, const QRectF& r, double angle, const QColor& color)
{
    // Saving and restoring keeps the moved and turned coordinates, and the pen and brush, away
    // from what the caller draws next.
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    const double w = r.width() / 2, h = r.height() / 2;
    QPolygonF arrow;
    arrow << QPointF(0, -h) << QPointF(w, 0) << QPointF(w * 0.4, 0) << QPointF(w * 0.4, h) << QPointF(-w * 0.4, h)
          << QPointF(-w * 0.4, 0) << QPointF(-w, 0);
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color);
    p.drawPolygon(arrow);
    p.restore();
}

// The text is drawn as an outline fitted to the rectangle by its real bounding box, so the font's
// own margins and the first pixel size do not decide the final size. The text must have a visible
// outline, because its width and height are divided by.
void Glyph(QPainter& p, const QRectF& r, const QString& text, const QColor& color, int weight = QFont::Bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(int(r.height()));
    font.setWeight(QFont::Weight(weight));
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    // The smaller factor keeps the proportions: an outline 6 wide and 12 high in a 12 by 13 box
    // allows 2 and about 1.08, and 1.08 is used.
    const double s = std::min(r.width() / b.width(), r.height() / b.height());
    p.save();
    // Painter transforms act on the points in reverse order: the outline is first centred on the
    // origin, then scaled, then moved to the middle of the rectangle.
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-b.center());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

void Sparkle(QPainter& p, const QPointF& c, double r, const QColor& color)
{
    QPolygonF star;
    for (int i = 0; i < 8; ++i) {
        // Corners follow each other every 45 degrees, starting straight up. Even ones lie at the
        // full radius and odd ones at 35% of it, which gives a star with four points.
        const double a = i * M_PI / 4;
        const double len = i % 2 ? r * 0.35 : r;
        star << QPointF(c.x() + len * std::sin(a), c.y() - len * std::cos(a));
    }
    p.setPen(QPen(color.darker(130), 0.8));
    p.setBrush(color);
    p.drawPolygon(star);
}

void Clock(QPainter& p, const QPointF& c, double r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
    // The long hand points up and the short one right, so the clock shows three.
    p.drawLine(c, QPointF(c.x(), c.y() - r * 0.7));
    p.drawLine(c, QPointF(c.x() + r * 0.55, c.y()));
}

void Calendar(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setBrush(kRed);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.28));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The dots stand at 20, 40, 60 and 80% of the width and at 45, 63 and 81% of the
            // height, all below the red band, which ends at 28%.
            const QPointF dot(r.left() + r.width() * (0.2 + col * 0.2), r.top() + r.height() * (0.45 + row * 0.18));
            p.drawPoint(dot);
        }
    }
}

// --- the images, one function each ---------------------------------------

void B3001(QPainter& p)
{
    Plus(p, QRectF(2, 2, 12, 12));
}
void B3002(QPainter& p)
{
    // Coordinates ending in .5 put a 1-wide outline exactly on one row or column of pixels; on
    // whole numbers it would spread over two and look blurred.
    Monitor(p, QRectF(0.5, 1.5, 12, 12));
    Plus(p, QRectF(8, 7, 8, 8));
}
void B3003(QPainter& p)
{
    Sparkle(p, QPointF(5, 5), 4.5, QColor(250, 200, 40));
    Plus(p, QRectF(7, 7, 8.5, 8.5));
}
void B3005(QPainter& p)
{
    Picture(p, QRectF(0.5, 1.5, 12, 9));
    Plus(p, QRectF(7, 7, 8.5, 8.5));
}
void B3006(QPainter& p)
{
    p.setPen(QPen(QColor(110, 80, 40), 1));
    p.setBrush(QColor(200, 160, 100));
    p.drawRect(QRectF(1.5, 7.5, 13, 7));
    p.drawLine(QPointF(1.5, 10.5), QPointF(14.5, 10.5));
    // The arrow's tip ends at 7.5, right on the upper edge of the box.
    Arrow(p, QRectF(4.5, 0.5, 7, 7), 180, kGreenLight);
}
void B3007(QPainter& p)
{
    p.setPen(QPen(kRed.darker(130), 1));
    p.setBrush(kRed);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    Cross(p, QRectF(5, 5, 6, 6), Qt::white, 2);
}
void B3008(QPainter& p)
{
    Cross(p, QRectF(3, 3, 10, 10), kRed, 3);
}
void B3009(QPainter& p)
{
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    Glyph(p, QRectF(5, 3.5, 6, 9), QStringLiteral("?"), Qt::white);
}
void B3011(QPainter& p)
{
    Sheet(p, QRectF(1.5, 0.5, 9, 11));
    Sheet(p, QRectF(5.5, 4.5, 9, 11));
}
void B3012(QPainter& p)
{
    Arrow(p, QRectF(2, 2, 12, 12), 180, kBlue);
}
void B3013(QPainter& p)
{
    Arrow(p, QRectF(2, 2, 12, 12), 0, kBlue);
}
void B3014(QPainter& p)
{
    Picture(p, QRectF(1.5, 1.5, 10, 8));
    Arrow(p, QRectF(6, 6, 10, 10), 90, kGreenLight);
}
void B3015(QPainter& p)
{
    QPainterPath check;
    check.moveTo(2.5, 8.5);
    check.lineTo(6.5, 12.5);
    check.lineTo(13.5, 3.5);
    p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A brush would fill the open path as if its ends were joined and put a triangle into the
    // check mark.
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}
void B3016(QPainter& p)
{
    Folder(p, QRectF(0.5, 2.5, 15, 11));
}
void B3017(QPainter& p)
{
    p.save();
    // The pencil is drawn upright around the origin with its tip at the bottom. The turn by 45
    // degrees moves the tip from (0, 7) to about (3, 13) on the canvas, the lower left.
    p.translate(8, 8);
    p.rotate(45);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 200, 60));
    p.drawRect(QRectF(-2, -7, 4, 10));
    p.setBrush(QColor(240, 150, 150));
    p.drawRect(QRectF(-2, -7.5, 4, 2));
    QPolygonF tip;
    tip << QPointF(-2, 3) << QPointF(2, 3) << QPointF(0, 7);
    p.setBrush(QColor(230, 210, 170));
    p.drawPolygon(tip);
    p.restore();
}
// The monitor frame around the layout preview: its screen is the 152 x 112
// area at (11, 15).
void B3018(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(205, 205, 210));
    p.drawRoundedRect(QRectF(3.5, 7.5, 167, 126), 6, 6);
    p.setBrush(QColor(40, 40, 45));
    // The outline centred on 10.5 and 14.5 fills column 10 and row 14, so the free area starts at
    // (11, 15) and measures 153 - 1 by 113 - 1. Change these numbers only together with whatever
    // places the preview.
    p.drawRect(QRectF(10.5, 14.5, 153, 113));
    p.setBrush(QColor(160, 160, 165));
    p.drawRect(QRectF(72.5, 133.5, 29, 12));
    p.drawRoundedRect(QRectF(42.5, 145.5, 89, 9), 3, 3);
}
void B3019(QPainter& p)
{
    Calendar(p, QRectF(1.5, 1.5, 13, 13));
}
void B3020(QPainter& p)
{
    Folder(p, QRectF(0.5, 2.5, 15, 11));
    // The second image begins at column 16, so its frame starts at 16.5. The table has to give
    // this id a canvas 32 wide.
    Picture(p, QRectF(16.5, 2.5, 14, 11));
}
void B3021(QPainter& p)
{
    Glyph(p, QRectF(2, 1.5, 12, 13), QStringLiteral("A"), kBlue);
}
void B3022(QPainter& p)
{
    Monitor(p, QRectF(0.5, 0.5, 10, 10));
    Monitor(p, QRectF(5.5, 5.5, 10, 10));
}
void B3023(QPainter& p)
{
    Sheet(p, QRectF(1.5, 0.5, 10, 13));
    Clock(p, QPointF(11, 11), 4.2);
}

// Icons, 32 x 32.
void I102(QPainter& p)
{
    // The program: a framed landscape changing over a monitor.
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(2, 3, 28, 20), 2.5, 2.5);
    Picture(p, QRectF(4.5, 5.5, 23, 15));
    p.setBrush(QColor(150, 150, 155));
    // Picture ends without a pen, so the outline for the stand has to be set again here.
    p.setPen(QPen(kInk, 1));
    p.drawRect(QRectF(13.5, 23.5, 5, 3));
    p.drawRoundedRect(QRectF(8.5, 26.5, 15, 3), 1, 1);
    Sparkle(p, QPointF(25, 7), 5, QColor(250, 210, 60));
}
void I4002(QPainter& p)
{
    Monitor(p, QRectF(2, 3, 28, 26));
    Sparkle(p, QPointF(16, 12), 6, QColor(250, 230, 120));
}
void I4005(QPainter& p)
{
    Picture(p, QRectF(3.5, 6.5, 25, 19));
}
void I4006(QPainter& p)
{
    // The 16 x 16 drawing is enlarged as shapes, not as pixels, so its edges stay sharp and its
    // outlines become 2 wide. The scale needs no undoing because main makes a new painter for each
    // image. A change to the bitmap's function changes this icon too.
    p.scale(2, 2);
    B3006(p);
}
void I4011(QPainter& p)
{
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // The three tracks lie at heights 8, 16 and 24 and their knobs at 9, 16 and 23, so the
        // knobs step to the right; the middle one is green.
        const double y = 8 + i * 8;
        p.drawLine(QPointF(5, y), QPointF(27, y));
        p.setBrush(i == 1 ? kGreenLight : kBlue);
        p.drawEllipse(QPointF(9 + i * 7, y), 3.5, 3.5);
    }
}
void I4012(QPainter& p)
{
    p.scale(2, 2);
    B3011(p);
}
void I4013(QPainter& p)
{
    Calendar(p, QRectF(3.5, 4.5, 25, 24));
}
void I4014(QPainter& p)
{
    Glyph(p, QRectF(5, 3, 22, 26), QStringLiteral("A"), kBlue);
}
void I4015(QPainter& p)
{
    p.scale(2, 2);
    B3022(p);
}
void I4016(QPainter& p)
{
    p.scale(2, 2);
    B3023(p);
}

// The id and name together make the file name, and the icon flag decides both the folder and
// whether the alpha channel is kept. The size must match the area the function draws in, since
// anything beyond the canvas is cut off.
struct Image
{
    int id;
    const char* name;
    int w;
    int h;
    Draw draw;
    bool icon;
};

// The bitmaps of the dialog shell's standard buttons, which every program's
// module takes from the platform.
bool IsPlatformBitmap(int id)
{
    return id == 3007 || id == 3009 || id == 3015;
}

// Ids must differ within bitmaps and within icons, while a name may occur in both, as "backup"
// does. Nothing here deletes files, so after an id or name changes the old PNG stays in the folder
// until it is removed by hand.
const Image kImages[] = {
    {3001, "add", 16, 16, B3001, false},         {3002, "add-screensavers", 16, 16, B3002, false},
    {3003, "add-effects", 16, 16, B3003, false}, {3005, "add-images", 16, 16, B3005, false},
    {3006, "backup", 16, 16, B3006, false},      {3007, "cancel", 16, 16, B3007, false},
    {3008, "delete", 16, 16, B3008, false},      {3009, "help", 16, 16, B3009, false},
    {3011, "theme-lists", 16, 16, B3011, false}, {3012, "down", 16, 16, B3012, false},
    {3013, "up", 16, 16, B3013, false},          {3014, "next-wallpaper", 16, 16, B3014, false},
    {3015, "ok", 16, 16, B3015, false},          {3016, "open-folder", 16, 16, B3016, false},
    {3017, "rename", 16, 16, B3017, false},      {3018, "monitor-frame", 174, 156, B3018, false},
    {3019, "calendar", 16, 16, B3019, false},    {3020, "folder-and-picture", 32, 16, B3020, false},
    {3021, "information", 16, 16, B3021, false}, {3022, "layout", 16, 16, B3022, false},
    {3023, "schedule", 16, 16, B3023, false},    {102, "orvela", 32, 32, I102, true},
    {4002, "screensavers", 32, 32, I4002, true}, {4005, "images", 32, 32, I4005, true},
    {4006, "backup", 32, 32, I4006, true},       {4011, "settings", 32, 32, I4011, true},
    {4012, "theme-lists", 32, 32, I4012, true},  {4013, "calendar", 32, 32, I4013, true},
    {4014, "information", 32, 32, I4014, true},  {4015, "layout", 32, 32, I4015, true},
    {4016, "schedule", 32, 32, I4016, true},
};

} // namespace

int main(int argc, char** argv)
{
    // Glyph needs the application object for its fonts. It also takes Qt's own options, such as
    // -platform offscreen, out of argc and argv, so the count below sees just the two folders.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        qWarning("usage: DrawResourceImages <app/res folder> <platform/resources/common folder>");
        return 2;
    }
    const QDir program(QString::fromLocal8Bit(argv[1]));
    const QDir platform(QString::fromLocal8Bit(argv[2]));
    program.mkpath(QStringLiteral("bitmaps"));
    program.mkpath(QStringLiteral("icons"));
    platform.mkpath(QStringLiteral("bitmaps"));
    for (const Image& image : kImages) {
        QImage canvas = Canvas(image.w, image.h);
        {
            // The inner block ends the painter before the canvas is read and converted below.
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            image.draw(p);
        }
        // Bitmap 3007 goes to the platform folder as bitmaps/3007-cancel.png, icon 4006 to the
        // program folder as icons/4006-backup.png.
        const QDir& out = !image.icon && IsPlatformBitmap(image.id) ? platform : program;
        const QString path = out.filePath(QStringLiteral("%1/%2-%3.png")
                                              .arg(image.icon ? QStringLiteral("icons") : QStringLiteral("bitmaps"))
                                              .arg(image.id)
                                              .arg(QLatin1String(image.name)));
        const QImage result = image.icon ? canvas.convertToFormat(QImage::Format_ARGB32) : Flatten(canvas);
        // The first failed write ends the run with 1, also when a folder could not be made above;
        // images saved before it stay on disk. Wrong arguments give 2 instead.
        if (!result.save(path, "PNG")) {
            qWarning("cannot write %s", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
