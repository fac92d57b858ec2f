// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/compose/DesktopWallpaperObject.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include "EngineResourceIds.h"
#include "engine/common/RandomSource.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/effects/WallpaperEffects.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/UserNotices.h"
#include "platform/resources/Resources.h"
#include "platform/system/DesktopWallpaperSetter.h"

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
// The causes of the user's notices: the bitmap could not be saved, the
// desktop did not show it, the image could not be used.
const QString kSaveNotice = QStringLiteral("wallpaper-save");
const QString kShowNotice = QStringLiteral("wallpaper-shown");
// The list's image cannot be used (no readable file, not a picture).
const QString kImageNotice = QStringLiteral("wallpaper-image");

// Raises the notice in the language in force; the text is looked up now, on
// the worker that failed (look-ups are safe from any thread). A program
// without the engine's texts has no frame to show it.
void RaiseWallpaperNotice(const QString& cause, int textId, const QString& first, const QString& second = QString())
{
    const QString format = LoadResString(textId);
    if (format.isEmpty())
        return;
    RaiseUserNotice(cause, second.isNull() ? format.arg(first) : format.arg(first, second));
}

// Writes the bitmap; with a record (what the bitmap shows), in the order
// that lets the next start tell whether the new bitmap landed: the canvas
// goes to its own file beside the bitmap, then the record, and only then is
// the canvas renamed over the bitmap. RepairInterruptedWallpaperChange reads
// the two back.
bool WriteBitmapFiles(const CxImage& canvas, const QString& path, const QByteArray& record)
{
    if (record.isEmpty())
        return canvas.SaveImageFile(path, ImageTypeBmp);
    const QString next = PendingBitmapPath(path);
    const bool written = canvas.SaveImageFile(next, ImageTypeBmp) &&
                         FileSystem::WriteFileAtomic(WallpaperChangeRecordPath(path), record) &&
                         ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
    if (!written) {
        const int error = errno;
        QFile::remove(next);
        errno = error;
    }
    return written;
}

// The bitmap goes into the data folder, which a fresh user may not have yet.
// A bitmap that cannot be saved (a full disk) leaves the next start with
// nothing to show: said in one line, once while the same cause stays, so a
// schedule does not repeat it at every update.
bool WriteCanvas(const CxImage& canvas, const QString& path, const QByteArray& record)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    errno = 0;
    const bool written = WriteBitmapFiles(canvas, path, record);
    const int error = written ? 0 : errno != 0 ? errno : EIO;
    static QMutex mutex;
    static int reported = 0;
    QMutexLocker locker(&mutex);
    if (!written && error != reported) {
        std::fprintf(stderr, "Orvela: the wallpaper could not be saved as \"%s\": %s.\n",
                     // glibc's strerror writes into a buffer per thread.
                     QFile::encodeName(path).constData(), std::strerror(error)); // NOLINT(concurrency-mt-unsafe)
        RaiseWallpaperNotice(kSaveNotice, IDS_WALLPAPER_NOT_SAVED, path,
                             QString::fromLocal8Bit(std::strerror(error))); // NOLINT(concurrency-mt-unsafe)
    }
    if (written)
        ResolveUserNotice(kSaveNotice);
    reported = error;
    return written;
}

// The canvas's pixels as they lie in memory (the bitmap's layout), for a
// setter that need not read the bitmap back from disk.
BitmapPixels CanvasPixels(const CxImage& canvas)
{
    if (!canvas.IsImageValid() || canvas.GetImageHeight() < 1)
        return {};
    return BitmapPixels{canvas.GetRowBits(0), canvas.GetImageWidth(), canvas.GetImageHeight(),
                        std::size_t(canvas.GetRowStride())};
}

} // namespace

CDesktopWallpaperObject::~CDesktopWallpaperObject() = default;

void CDesktopWallpaperObject::ReadSettings()
{
    m_updateStyle = GetWallpaperUpdateStyle();
    m_multiScreenLayout = GetWallpaperMultiScreenLayout();
    m_position = GetWallpaperPosition();
    m_emptySpaceFill = GetWallpaperEmptySpaceFill();
    m_customColor = ColorRef(GetProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor));
    m_bShowCalendar = GetProfileInt(Setting::Wallpapers::CalendarShow) == 1;
    m_bShowInfo = GetProfileInt(Setting::Wallpapers::InfoShow) == 1;
}

bool CDesktopWallpaperObject::UpdateDesktopWallpaper()
{
    const QString outputPath = GetDesktopWallpaperBmpPath();
    ReadSettings();
    // A desktop that takes the picture from memory alone shows it before the
    // bitmap is written: the change appears one file write sooner.
    const bool showFirst = !CurrentWallpaperSetter()->ReadsWallpaperFile();
    const QString composeTo = showFirst ? QString() : outputPath;
    const bool composed = m_sourceImagePath.isEmpty() ? ComposeWithoutImage(composeTo) : ComposeWithImage(composeTo);
    if (!composed) {
        // The wallpaper stays as it was; without a word the user would
        // wait for a change that never comes (a list of one broken file).
        if (m_bSourceUnusable) {
            std::fprintf(stderr, "Orvela: the wallpaper was not changed: \"%s\" is not a picture that can be read.\n",
                         QFile::encodeName(m_sourceImagePath).constData());
            RaiseWallpaperNotice(kImageNotice, IDS_WALLPAPER_IMAGE_UNUSABLE, m_sourceImagePath);
        }
        return false;
    }
    if (!m_sourceImagePath.isEmpty())
        ResolveUserNotice(kImageNotice);
    bool shown = false;
    {
        ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->show : nullptr);
        shown = SetDesktopWallpaperFile(outputPath, &m_canvas);
    }
    if (m_pStageTimes)
        m_pStageTimes->shownAt = ComposeStageTimer::NowNs();
    if (!showFirst)
        return shown;
    ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->write : nullptr);
    const bool written = WriteCanvas(m_canvas, outputPath, m_bitmapRecord);
    return shown && written;
}

DesktopLayout CDesktopWallpaperObject::CurrentDesktop() const
{
    static const CDesktopInfo kNoMonitors;
    const CDesktopInfo& table = m_pDesktopInfo ? *m_pDesktopInfo : kNoMonitors;
    QSize size = table.GetVirtualSize();
    if (size.isEmpty() && m_bScreenWhenEmpty)
        size = GetVirtualScreenSize();
    return MakeDesktopLayout(table, size.width(), size.height());
}

IRandomSource& CDesktopWallpaperObject::Random() const
{
    return m_pRandom ? *m_pRandom : EngineRandomSource();
}

void CDesktopWallpaperObject::ApplyEffects(CxImage& canvas, IRandomSource& random) const
{
    if (!m_pEffects)
        return;
    QList<WallpaperEffectChoice> choices;
    choices.reserve(m_pEffects->size());
    for (const CWallpaperEffect& effect : *m_pEffects)
        choices.append(WallpaperEffectChoice{effect.type, effect.probability});
    ApplyWallpaperEffects(canvas, &choices, random);
}

bool CDesktopWallpaperObject::ComposeWithImage(const QString& outputPath)
{
    m_bSourceUnusable = false;
    if (m_sourceImagePath.isEmpty())
        return false;
    const ImageType type = GetImageTypeFromExtension(m_sourceImagePath);
    m_bSourceUnusable = true;
    if (type == ImageTypeUnknown)
        return false;
    const DesktopLayout desktop = CurrentDesktop();
    PlacementSettings placement;
    placement.style = m_updateStyle;
    placement.layout = m_multiScreenLayout;
    placement.position = m_position;
    placement.fill = m_emptySpaceFill;
    placement.customColor = m_customColor;
    CxImage source;
    {
        ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->load : nullptr);
        // A photo is decoded no larger than the screen needs it.
        ImageSizeNeed need;
        if (m_bReducedDecode)
            need = [&](QSize fullSize) { return SmallestSourceSize(desktop, placement, fullSize); };
        if (!source.LoadImageFile(m_sourceImagePath, type, need, placement.fullSize))
            return false;
        source.IncreaseImageBitDepth(24);
    }
    if (!source.IsImageValid())
        return false;
    m_bSourceUnusable = false;

    if (!PrepareCanvas(m_canvas, desktop.width, desktop.height, false))
        return false;
    IRandomSource& random = Random();
    // The source is used up and freed by the placement: from here on only
    // the canvas is held.
    PlaceSourceOnCanvas(
        std::move(source), m_canvas, desktop, placement, random, [&](CxImage& canvas) { ApplyEffects(canvas, random); },
        m_pStageTimes);

    {
        ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->overlays : nullptr);
        if (m_bShowCalendar)
            DrawCalendarOverlay(m_canvas, desktop, ReadCalendarOverlaySettings(), std::time_t(GetCurrentTime()));
        // The information text names one image: the Collage shows many.
        if (m_bShowInfo && GetWallpaperUpdateStyle() != WallpaperCompose::StyleCollage)
            DrawInfoOverlay(m_canvas, desktop, ReadInfoOverlaySettings(), m_sourceImagePath);
    }

    if (m_bPreviewOnly || outputPath.isEmpty())
        return true;
    ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->write : nullptr);
    return WriteCanvas(m_canvas, outputPath, m_bitmapRecord);
}

bool CDesktopWallpaperObject::ComposeWithoutImage(const QString& outputPath)
{
    const DesktopLayout desktop = CurrentDesktop();
    if (!PrepareCanvas(m_canvas, desktop.width, desktop.height, true))
        return false;
    {
        ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->effects : nullptr);
        ApplyEffects(m_canvas, Random());
    }
    if (GetProfileInt(Setting::Wallpapers::CalendarShow) == 1) {
        ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->overlays : nullptr);
        DrawCalendarOverlay(m_canvas, desktop, ReadCalendarOverlaySettings(), std::time_t(GetCurrentTime()));
    }
    if (outputPath.isEmpty())
        return true;
    ComposeStageTimer timer(m_pStageTimes ? &m_pStageTimes->write : nullptr);
    return WriteCanvas(m_canvas, outputPath, m_bitmapRecord);
}

void CDesktopWallpaperObject::TakeResult(CDesktopWallpaperObject&& other)
{
    m_sourceImagePath = std::move(other.m_sourceImagePath);
    m_canvas = std::move(other.m_canvas);
    m_updateStyle = other.m_updateStyle;
    m_multiScreenLayout = other.m_multiScreenLayout;
    m_position = other.m_position;
    m_emptySpaceFill = other.m_emptySpaceFill;
    m_customColor = other.m_customColor;
    m_bShowCalendar = other.m_bShowCalendar;
    m_bShowInfo = other.m_bShowInfo;
}

bool RenderWallpaperPreview(int style, int emptySpaceFill, ColorRef customColor, int layout, int position,
                            CDesktopWallpaperObject& object)
{
    object.m_updateStyle = style;
    object.m_emptySpaceFill = emptySpaceFill;
    object.m_customColor = customColor;
    object.m_multiScreenLayout = layout;
    object.m_position = position;
    object.m_bShowCalendar = false;
    object.m_bShowInfo = false;
    return object.ComposeWithImage(QString());
}

bool SetDesktopWallpaperFile(const QString& path, const CxImage* canvas)
{
    RegistryStore user(RegistryHive::CurrentUser);
    // Written in this order, as the desktop's own control panel does; when
    // the hive cannot be written the desktop is still asked to show the file.
    user.WriteString(kDesktopKey, QStringLiteral("ConvertedWallpaper"), path);
    user.WriteString(kDesktopKey, QStringLiteral("PrevWallpaper"), path);
    user.WriteString(kDesktopKey, QStringLiteral("WallpaperStyle"), QStringLiteral("0"));
    user.WriteString(kDesktopKey, QStringLiteral("TileWallpaper"), QStringLiteral("1"));
    user.WriteString(kDesktopKey, QStringLiteral("PrevTileWallpaper"), QStringLiteral("1"));
    if (path.size() >= 260)
        return false;
    const std::shared_ptr<IDesktopWallpaperSetter> setter = CurrentWallpaperSetter();
    const SystemResult shown =
        canvas ? setter->ShowWallpaperPixels(path, CanvasPixels(*canvas)) : setter->ShowWallpaper(path);
    if (!shown) {
        // One line that says which desktop refused and why. The desktop no
        // longer shows what the file holds: a Wallpaper value that names the
        // file goes, so the program does not count the desktop as its own.
        std::fprintf(stderr, "Orvela: the wallpaper was not shown. %s\n", qPrintable(shown.message));
        RaiseWallpaperNotice(kShowNotice, IDS_WALLPAPER_NOT_SHOWN, shown.message);
        const std::optional<QString> recorded = user.ReadString(kDesktopKey, QStringLiteral("Wallpaper"));
        if (recorded && recorded->compare(path, Qt::CaseInsensitive) == 0)
            user.DeleteValue(kDesktopKey, QStringLiteral("Wallpaper"));
        // A desktop program that was only late may show the picture after
        // all (before the next change): then the failure did not happen, and
        // the user and the record are told what the desktop shows.
        setter->WhenShownLate([path, key = kDesktopKey, cause = kShowNotice] {
            std::fprintf(stderr, "Orvela: the wallpaper is shown now: the desktop's program was late.\n");
            RegistryStore(RegistryHive::CurrentUser).WriteString(key, QStringLiteral("Wallpaper"), path);
            WithdrawUserNotice(cause);
        });
        return false;
    }
    ResolveUserNotice(kShowNotice);
    // The desktop's record of what it shows; IsDesktopWallpaperManaged reads it.
    user.WriteString(kDesktopKey, QStringLiteral("Wallpaper"), path);
    return true;
}

CalendarOverlay ReadCalendarOverlaySettings()
{
    CalendarOverlay calendar;
    calendar.sizePercent = GetProfileInt(Setting::Wallpapers::CalendarSize);
    calendar.posXPercent = GetProfileInt(Setting::Wallpapers::CalendarPosX);
    calendar.posYPercent = GetProfileInt(Setting::Wallpapers::CalendarPosY);
    return calendar;
}

InfoOverlay ReadInfoOverlaySettings()
{
    InfoOverlay info;
    info.fontName = GetInfoFontName();
    info.fontSizePercent = GetProfileInt(Setting::Wallpapers::InfoFontSize);
    info.align = GetInfoTextAlign();
    info.monitor = GetProfileInt(Setting::Wallpapers::InfoMonitor);
    info.barShown = GetProfileInt(Setting::Wallpapers::InfoBarShow) != 0;
    info.barOpacityPercent = GetProfileInt(Setting::Wallpapers::InfoBarOpacity);
    info.barColor = ColorRef(GetProfileInt(Setting::Wallpapers::InfoBarColor));
    info.posYPercent = GetProfileInt(Setting::Wallpapers::InfoPosY);
    info.text = GetInfoText();
    return info;
}

QString PendingBitmapPath(const QString& bitmapPath)
{
    return bitmapPath + QStringLiteral(".next");
}

QString WallpaperChangeRecordPath(const QString& bitmapPath)
{
    return bitmapPath + QStringLiteral(".change");
}
