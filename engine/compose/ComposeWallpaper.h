// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include <QList>
#include <QSize>
#include <QString>

#include "platform/image/Image.h"

class CDesktopInfo;
class IRandomSource;

// The pixel work of the wallpaper compositor as plain functions over images
// and their parameters: where the image goes on the canvas, how the empty
// space is filled, the collage photo, the targets of the multi-monitor
// layouts. They read no settings; CDesktopWallpaperObject reads the settings
// once and passes them down.
//
// Canvas coordinates: (0, 0) is the top-left corner of the virtual desktop;
// rectangles have exclusive right and bottom edges. CxImage counts its rows
// from the bottom; the functions say where they do too.
//
// Everything here may run on the wallpaper update worker.

// The stored numbers of the wallpaper settings (their words live with the
// settings accessors).
namespace WallpaperCompose {
inline constexpr int StyleCycle = 1;
inline constexpr int StyleCollage = 2;
inline constexpr int LayoutExtend = 1;
inline constexpr int LayoutMirror = 2;
inline constexpr int PositionStretchSmart = 1;
inline constexpr int PositionStretchFillScreen = 2;
inline constexpr int PositionTileIdentical = 3;
inline constexpr int PositionTileFlip = 4;
inline constexpr int PositionCenter = 5;
inline constexpr int FillGlobalTint = 1;
inline constexpr int FillCustomColor = 2;
inline constexpr int FillRandomColor = 3;
} // namespace WallpaperCompose

// The monitors as the canvas sees them.
struct DesktopLayout
{
    int width = 0;            // canvas width: the virtual screen's
    int height = 0;           // canvas height
    QList<EdgeRect> monitors; // canvas coordinates, in table order
    int primary = -1;         // index of the first primary monitor; -1 when none

    const EdgeRect* PrimaryMonitor() const { return primary >= 0 ? &monitors[primary] : nullptr; }
};

// The table's monitors moved into canvas coordinates, with the given canvas size.
DesktopLayout MakeDesktopLayout(const CDesktopInfo& table, int canvasWidth, int canvasHeight);

// What the placement needs of the settings.
struct PlacementSettings
{
    int style = WallpaperCompose::StyleCycle;
    int layout = WallpaperCompose::LayoutExtend;
    int position = WallpaperCompose::PositionStretchSmart;
    int fill = WallpaperCompose::FillGlobalTint;
    ColorRef customColor = 0;
    // The picture's own size when the source was decoded smaller (see
    // SmallestSourceSize); empty: the source's size. The placement sizes and
    // the Collage photo's shape follow the picture's own size.
    QSize fullSize;
};

// The smallest size of the source that the placement needs of a picture of
// fullSize: the largest placement size over the targets (Cycle), or the
// Collage photo's size. Empty where the whole picture is shown pixel for
// pixel (tiles and Center) or nothing is to be gained.
QSize SmallestSourceSize(const DesktopLayout& desktop, const PlacementSettings& settings, QSize fullSize);

// Makes the canvas width x height. A canvas of another size (or none) is made
// anew in black; one of the right size keeps its pixels unless clearToBlack.
// False for a size that is not positive (nothing to compose on).
bool PrepareCanvas(CxImage& canvas, int width, int height, bool clearToBlack);

// Fills the whole image with one colour.
void FillImage(CxImage& image, ColorRef color);

// The rectangles that receive one copy of the image each: the whole canvas for
// Extend and Collage; each monitor for Mirror (the whole canvas when the table
// is empty).
QList<EdgeRect> ComposeTargetRects(const DesktopLayout& desktop, const PlacementSettings& settings);

// The size the image is resampled to before it is placed in the target.
EdgeRect PlacementSize(const EdgeRect& target, int sourceWidth, int sourceHeight, int position);

// Places the (already resampled) image in the target by the position and
// fills the rest of the target with the fill colour (see the .cpp for each
// position). A position outside 1..5 draws nothing. StretchSmart needs the
// primary monitor: without one nothing is drawn.
void DrawImageInRect(const CxImage& image, CxImage& canvas, const EdgeRect& target, int position, int layout,
                     ColorRef fill, const EdgeRect* primaryMonitor);

// Time spent in each stage of one composition, in nanoseconds (benchmarks).
struct ComposeStageTimes
{
    std::int64_t load = 0;
    std::int64_t place = 0;
    std::int64_t effects = 0;
    std::int64_t overlays = 0;
    std::int64_t write = 0;
    std::int64_t show = 0; // the desktop taking the picture (UpdateDesktopWallpaper)
    // When the desktop had taken the picture, on the steady clock's count
    // (std::chrono::steady_clock, nanoseconds): the update may go on writing.
    std::int64_t shownAt = 0;
};

// Adds the time from its making to its end to one stage counter (none: nothing).
class ComposeStageTimer
{
  public:
    explicit ComposeStageTimer(std::int64_t* counter) : m_counter(counter), m_start(counter ? NowNs() : 0) {}
    ~ComposeStageTimer()
    {
        if (m_counter)
            *m_counter += NowNs() - m_start;
    }
    ComposeStageTimer(const ComposeStageTimer&) = delete;
    ComposeStageTimer& operator=(const ComposeStageTimer&) = delete;

    static std::int64_t NowNs();

  private:
    std::int64_t* m_counter;
    std::int64_t m_start;
};

// Places the loaded source on the prepared canvas by the style: Cycle puts a
// copy in every target and fills around it; Collage adds one framed, turned
// photo at a random place. After each placement applyEffects runs over the
// whole canvas (so with N targets the k-th target's area gets the effects
// N - k + 1 times). False when the source has no pixels. Every size the
// source is resampled to is made from the one source, without copying it.
bool PlaceSourceOnCanvas(const CxImage& source, CxImage& canvas, const DesktopLayout& desktop,
                         const PlacementSettings& settings, IRandomSource& random,
                         const std::function<void(CxImage&)>& applyEffects, ComposeStageTimes* times = nullptr);
// The same with a source the composition may use up (resample in place)
// instead of copying it: a wallpaper photo is tens of megabytes. The source
// is freed as soon as the last copy is placed (before the last effects).
bool PlaceSourceOnCanvas(CxImage&& source, CxImage& canvas, const DesktopLayout& desktop,
                         const PlacementSettings& settings, IRandomSource& random,
                         const std::function<void(CxImage&)>& applyEffects, ComposeStageTimes* times = nullptr);

// The information text with its variables replaced from the source path:
// "$FILENAME_NOEXTENSION", "$FILENAME_EXTENSION" and "$FOLDER_PATH".
QString ExpandInfoTextVariables(const QString& text, const QString& sourcePath);

// The month calendar over the primary monitor. The percentages are the stored
// settings; they are clamped here (size 25..100, positions 0..100).
struct CalendarOverlay
{
    int sizePercent = 75;
    int posXPercent = 75;
    int posYPercent = 75;
};
// Draws nothing without a primary monitor.
void DrawCalendarOverlay(CxImage& canvas, const DesktopLayout& desktop, const CalendarOverlay& calendar,
                         std::time_t now);

// The information text, as stored (the variables not yet replaced).
struct InfoOverlay
{
    QString text = QStringLiteral("$FILENAME_NOEXTENSION");
    QString fontName = QStringLiteral("Arial");
    int fontSizePercent = 100;
    int align = 1;   // 0 left, 1 centre, 2 right
    int monitor = 0; // index into the table; outside it means the first monitor
    bool barShown = true;
    int barOpacityPercent = 25;
    ColorRef barColor = 0;
    int posYPercent = 10; // clamped to 0..100
};
// Draws the text, its variables replaced from the source path, on the chosen
// monitor (the first when the index lies outside the table); nothing without
// monitors.
void DrawInfoOverlay(CxImage& canvas, const DesktopLayout& desktop, const InfoOverlay& info, const QString& sourcePath);
