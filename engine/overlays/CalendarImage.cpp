// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/overlays/CalendarImage.h"

#include <cstring>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "EngineResourceIds.h"
#include "platform/resources/Resources.h"

namespace {

constexpr std::time_t SecondsPerDay = 86400;
// The calendar is four fifths as wide as it is high (the single-precision
// value of 0.8), and its day texts are 0.4 of a row high.
constexpr float WidthPerHeight = 0.800000011920929f;
constexpr float DayFontPerRow = 0.4000000059604645f;

const QColor PanelColor = QColor(64, 64, 64, 128);
const QColor FrameColor = QColor(255, 255, 255, 128);
const QColor TextColor = QColor(255, 255, 255, 255);
const QColor DimTextColor = QColor(255, 255, 255, 128);

constexpr int MonthStringIds[12] = {IDS_JANUARY, IDS_FEBRUARY, IDS_MARCH,     IDS_APRIL,   IDS_MAY,      IDS_JUNE,
                                    IDS_JULY,    IDS_AUGUST,   IDS_SEPTEMBER, IDS_OCTOBER, IDS_NOVEMBER, IDS_DECEMBER};
// Sunday first, as the calendar's columns.
constexpr int WeekdayStringIds[7] = {IDS_SUNDAY,   IDS_MONDAY, IDS_TUESDAY, IDS_WEDNESDAY,
                                     IDS_THURSDAY, IDS_FRIDAY, IDS_SATURDAY};

// A font of the calendar's face with an em size of `pixels` (fractions kept)
// on the picture.
QFont CalendarFont(float pixels, const QImage& picture)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setPointSizeF(double(pixels) * 72.0 / picture.logicalDpiY());
    return font;
}

// Copies the canvas pixels under the picture (top-left at (left, top) of the
// canvas) into it; parts outside the canvas stay black.
void CopyCanvasInto(QImage& picture, const CxImage& canvas, int left, int top)
{
    const int cw = canvas.GetImageWidth();
    const int ch = canvas.GetImageHeight();
    for (int py = 0; py < picture.height(); ++py) {
        const int cy = top + py;
        if (cy < 0 || cy >= ch)
            continue;
        const std::uint8_t* src = canvas.GetRowBits(ch - 1 - cy);
        auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(py));
        for (int px = std::max(0, -left); px < picture.width() && left + px < cw; ++px) {
            const std::uint8_t* s = src + std::size_t(left + px) * 3;
            dst[px] = qRgb(s[2], s[1], s[0]);
        }
    }
}

// Lays the picture on the canvas with its top-left corner at (left, top);
// parts outside the canvas are skipped.
void PastePicture(CxImage& canvas, const QImage& picture, int left, int top)
{
    const int cw = canvas.GetImageWidth();
    const int ch = canvas.GetImageHeight();
    for (int py = 0; py < picture.height(); ++py) {
        const int cy = top + py;
        if (cy < 0 || cy >= ch)
            continue;
        std::uint8_t* dst = canvas.GetRowBits(ch - 1 - cy);
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(py));
        for (int px = std::max(0, -left); px < picture.width() && left + px < cw; ++px) {
            std::uint8_t* d = dst + std::size_t(left + px) * 3;
            d[0] = std::uint8_t(qBlue(src[px]));
            d[1] = std::uint8_t(qGreen(src[px]));
            d[2] = std::uint8_t(qRed(src[px]));
        }
    }
}

} // namespace

EdgeRect ComputeCalendarRect(const EdgeRect& area, float posX, float posY, float size)
{
    const int aw = area.Width();
    const int ah = area.Height();
    const int h = int(float(ah) * size);
    const int w = int(float(h) * WidthPerHeight);
    const int left = area.left + int(float(aw - w) * posX);
    const int top = area.top + int(float(ah - h) * posY);
    return EdgeRect{left, top, left + w, top + h};
}

int CalendarMonthStringId(int month)
{
    return month >= 1 && month <= 12 ? MonthStringIds[month - 1] : 0;
}

int CalendarWeekdayStringId(int weekday)
{
    return weekday >= 0 && weekday <= 6 ? WeekdayStringIds[weekday] : 0;
}

CalendarMonth ComputeCalendarMonth(std::time_t time)
{
    CalendarMonth result;
    for (int k = 0; k < 7; ++k)
        result.weekdays[std::size_t(k)] = LoadResString(WeekdayStringIds[k]);

    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        // No local date: a title without month name and the year 0.
        result.title = QStringLiteral(" 0");
        return result;
    }
    result.valid = true;
    result.month = local.tm_mon + 1;
    result.year = local.tm_year + 1900;
    result.title = LoadResString(CalendarMonthStringId(result.month)) + QStringLiteral(" %1").arg(result.year);

    // The first cell is the Sunday on or before the first of the month. The
    // walk starts at 01:00 local time, so that adding whole days keeps every
    // cell on its own date across a change of daylight saving time.
    std::tm first{};
    first.tm_year = local.tm_year;
    first.tm_mon = local.tm_mon;
    first.tm_mday = 1;
    first.tm_hour = 1;
    first.tm_isdst = -1;
    const std::time_t firstTime = std::mktime(&first);
    if (firstTime == std::time_t(-1))
        return result;
    std::time_t t = firstTime - std::time_t(first.tm_wday) * SecondsPerDay;
    for (CalendarCell& cell : result.cells) {
        std::tm day{};
        if (localtime_r(&t, &day) != nullptr) {
            cell.day = day.tm_mday;
            cell.inMonth = day.tm_mon == local.tm_mon;
        }
        t += SecondsPerDay;
    }
    return result;
}

CCalendarImage::~CCalendarImage() = default;

bool CCalendarImage::Create(int height, int left, int top, int width, const CxImage& canvas, std::time_t time)
{
    m_picture = QImage();
    if (width <= 0 || height <= 0)
        return false;
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    picture.fill(Qt::black);
    CopyCanvasInto(picture, canvas, left, top);

    const int W = width;
    const int H = height;
    const int e = H / 10;      // title band
    const int f = (H - e) / 7; // row height

    QPainter painter(&picture);
    // The translucent panel, then the frame: every frame pixel blended once.
    painter.fillRect(QRect(0, 0, W, H), PanelColor);
    painter.fillRect(QRect(0, 0, W, 1), FrameColor);
    if (H > 1)
        painter.fillRect(QRect(0, H - 1, W, 1), FrameColor);
    if (H > 2) {
        painter.fillRect(QRect(0, 1, 1, H - 2), FrameColor);
        if (W > 1)
            painter.fillRect(QRect(W - 1, 1, 1, H - 2), FrameColor);
    }

    const CalendarMonth month = ComputeCalendarMonth(time);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    if (e > 0) {
        const QFont titleFont = CalendarFont(float(e), picture);
        const QFontMetricsF metrics(titleFont, &picture);
        painter.setFont(titleFont);
        painter.setPen(TextColor);
        const float x = (float(W) - float(metrics.horizontalAdvance(month.title))) * 0.5f;
        painter.drawText(QPointF(x, metrics.ascent()), month.title);
    }

    const float dayPixels = float(f) * DayFontPerRow;
    if (dayPixels > 0.0f) {
        const QFont dayFont = CalendarFont(dayPixels, picture);
        const QFontMetricsF metrics(dayFont, &picture);
        const float fh = float(metrics.lineSpacing());
        const float ascent = float(metrics.ascent());
        const int cw = W / 7;
        painter.setFont(dayFont);

        painter.setPen(TextColor);
        for (int k = 0; k < 7; ++k) {
            const QString& name = month.weekdays[std::size_t(k)];
            // The column starts on the whole pixel where its cells start.
            // NOLINTNEXTLINE(bugprone-integer-division)
            const float x = float(k * W / 7) + (float(cw) - float(metrics.horizontalAdvance(name))) * 0.5f;
            const float y = float(e) + (float(f) - fh) * 0.5f;
            painter.drawText(QPointF(x, y + ascent), name);
        }

        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 7; ++k) {
                const CalendarCell& cell = month.cells[std::size_t(r) * 7 + std::size_t(k)];
                if (cell.day <= 0)
                    continue;
                const QString number = QString::number(cell.day);
                const float x = float(k * cw) + (float(cw) - float(metrics.horizontalAdvance(number))) * 0.5f;
                const float y = float(e + f + r * f) + (float(f) - fh) * 0.5f;
                painter.setPen(cell.inMonth ? TextColor : DimTextColor);
                painter.drawText(QPointF(x, y + ascent), number);
            }
    }
    painter.end();
    m_picture = std::move(picture);
    return true;
}

void DrawCalendar(CxImage& canvas, int left, int top, int right, int bottom, std::time_t now)
{
    if (!canvas.IsImageValid())
        return;
    CCalendarImage calendar;
    if (!calendar.Create(bottom - top, left, top, right - left, canvas, now))
        return;
    PastePicture(canvas, calendar.Picture(), left, top);
}

void DrawCalendar(CxImage& canvas, int left, int top, int right, int bottom)
{
    DrawCalendar(canvas, left, top, right, bottom, std::time(nullptr));
}
