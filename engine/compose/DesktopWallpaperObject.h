// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "engine/compose/ComposeWallpaper.h"
#include "engine/effects/WallpaperEffect.h"
#include "platform/image/Image.h"

class CDesktopInfo;
class IRandomSource;

// The wallpaper compositor: turns one source image into the desktop wallpaper.
// It composes one 24-bit canvas over the whole virtual desktop (Cycle: the
// image in every target, the empty space filled; Collage: one framed, turned
// photo added to what the canvas shows), applies the theme list's effects,
// draws the calendar and the information text, writes the canvas as
// Desktop Wallpaper.bmp and makes the desktop show it.
//
// The wallpaper manager owns the instance that makes the real wallpaper; the
// layout dialog owns one for its preview (m_bPreviewOnly set). The canvas is
// kept between renders: Collage adds to it and the Desktop page shows it.
//
// Threads: one object is used by one thread at a time. The update worker
// composes with the object of its own snapshot of the wallpaper manager; the
// user-interface thread takes the result over (TakeResult).
class CDesktopWallpaperObject
{
  public:
    virtual ~CDesktopWallpaperObject();

    // Reads the settings into the object, composes into Desktop Wallpaper.bmp
    // and shows that file as the desktop wallpaper (a desktop that takes the
    // picture from memory alone is shown it before the file is written). True
    // only when the composition, the file and the setting all succeeded.
    // A source image that cannot be used leaves the canvas, the file and the
    // desktop as they were, and the user is told (once while it lasts).
    // Runs on the update worker.
    bool UpdateDesktopWallpaper();

    // Reads the stored style, layout, position, fill, custom colour and both
    // overlay flags into the object (the first step of UpdateDesktopWallpaper).
    void ReadSettings();

    // Composes the source image onto the canvas and, unless preview only or
    // the output path is empty, writes it to the output path. False, with the
    // canvas untouched, for an empty source path, a file that is not one of
    // the five image types or cannot be decoded, or no desktop to compose on;
    // false when the file cannot be written.
    bool ComposeWithImage(const QString& outputPath);

    // A black canvas, the effects once, the calendar when CalendarShow is 1,
    // written to the output path unless it is empty (never the information
    // text, never preview only). The result is the write's.
    bool ComposeWithoutImage(const QString& outputPath);

    // The image to compose; empty: compose without image.
    const QString& GetSourceImagePath() const { return m_sourceImagePath; }
    void SetSourceImagePath(const QString& path) { m_sourceImagePath = path; }
    // The theme list's effects, applied in order (not owned; null: none).
    void SetEffects(const QList<CWallpaperEffect>* effects) { m_pEffects = effects; }
    // The canvas kept between renders.
    const CxImage& GetCanvas() const { return m_canvas; }
    CxImage& Canvas() { return m_canvas; }
    // Composes without writing anything (the layout dialog's preview).
    void SetPreviewOnly(bool previewOnly) { m_bPreviewOnly = previewOnly; }
    // What the next bitmap written shows (the list and its image, as the
    // wallpaper manager words it): written beside the bitmap in the same
    // step, so that after an interruption the next start can make the list
    // agree with the bitmap. Empty: the bitmap is written alone.
    void SetBitmapRecord(const QByteArray& record) { m_bitmapRecord = record; }
    // The update style as read by ReadSettings (WallpaperCompose::Style...).
    void SetUpdateStyle(int style) { m_updateStyle = style; }
    // The two overlays as read by ReadSettings.
    bool IsCalendarShown() const { return m_bShowCalendar; }
    bool IsInfoShown() const { return m_bShowInfo; }
    void SetShowCalendar(bool show) { m_bShowCalendar = show; }
    void SetShowInfo(bool show) { m_bShowInfo = show; }

    // Takes over another object's composition: its source image, canvas,
    // stored settings and overlay flags (the effects and where the monitors,
    // random numbers and stage times come from stay this object's own).
    void TakeResult(CDesktopWallpaperObject&& other);

    // Where the monitors and the random numbers come from: the program's
    // monitor table (SetMonitorTable; the screen's size while that table is
    // still empty) or a table of its own (SetDesktopInfo, a snapshot's copy,
    // taken as it is), and the engine's random source unless set (tests,
    // tools). Without a table, the screen's size.
    void SetMonitorTable(const CDesktopInfo* monitors)
    {
        m_pDesktopInfo = monitors;
        m_bScreenWhenEmpty = true;
    }
    void SetDesktopInfo(const CDesktopInfo* desktop)
    {
        m_pDesktopInfo = desktop;
        m_bScreenWhenEmpty = desktop == nullptr;
    }
    void SetRandomSource(IRandomSource* random) { m_pRandom = random; }
    // When set, each composition adds the time of its stages here (benchmarks).
    void SetStageTimes(ComposeStageTimes* times) { m_pStageTimes = times; }
    // A JPEG is decoded no larger than the placement needs (at 1/2, 1/4 or
    // 1/8 of its size); off: always at full size (benchmarks compare both).
    void SetReducedDecode(bool reduced) { m_bReducedDecode = reduced; }

  private:
    friend bool RenderWallpaperPreview(int style, int emptySpaceFill, ColorRef customColor, int layout, int position,
                                       CDesktopWallpaperObject& object);

    DesktopLayout CurrentDesktop() const;
    IRandomSource& Random() const;
    void ApplyEffects(CxImage& canvas, IRandomSource& random) const;

    QString m_sourceImagePath;                           // empty: compose without image
    const QList<CWallpaperEffect>* m_pEffects = nullptr; // not owned; null: no effects
    CxImage m_canvas;
    bool m_bPreviewOnly = false;
    int m_updateStyle = WallpaperCompose::StyleCycle;
    int m_multiScreenLayout = WallpaperCompose::LayoutExtend;
    int m_position = WallpaperCompose::PositionStretchSmart;
    int m_emptySpaceFill = WallpaperCompose::FillGlobalTint;
    ColorRef m_customColor = 0;
    bool m_bShowCalendar = false;
    bool m_bShowInfo = false;
    QByteArray m_bitmapRecord;

    const CDesktopInfo* m_pDesktopInfo = nullptr;
    bool m_bScreenWhenEmpty = true;
    IRandomSource* m_pRandom = nullptr;
    ComposeStageTimes* m_pStageTimes = nullptr;
    bool m_bReducedDecode = true;
    // The last ComposeWithImage failed on the source image itself (no
    // readable file of a known type, not a picture).
    bool m_bSourceUnusable = false;
};

// Renders the layout dialog's preview: stores the five values in the object,
// switches both overlays off and composes the object's source image without
// writing anything (the object has preview only set).
bool RenderWallpaperPreview(int style, int emptySpaceFill, ColorRef customColor, int layout, int position,
                            CDesktopWallpaperObject& object);

// Makes the desktop show the bitmap: writes the wallpaper values of the user's
// Control Panel\Desktop key (ConvertedWallpaper, PrevWallpaper, WallpaperStyle
// "0", TileWallpaper "1", PrevTileWallpaper "1"), asks the desktop back-end to
// show the file and, when it did, records the file as Wallpaper. False for a
// path of 260 characters or more, or when the desktop could not show it.
// canvas, when given, is the picture just written to the file: the desktop
// is then shown it from memory instead of reading the file back.
bool SetDesktopWallpaperFile(const QString& path, const CxImage* canvas = nullptr);

// Beside the bitmap while a change writes it: the new canvas before it is
// renamed over the bitmap, and the record of what that canvas shows (kept
// until the list has been saved with the same image).
QString PendingBitmapPath(const QString& bitmapPath);
QString WallpaperChangeRecordPath(const QString& bitmapPath);

// The calendar and information settings as stored.
CalendarOverlay ReadCalendarOverlaySettings();
InfoOverlay ReadInfoOverlaySettings();
