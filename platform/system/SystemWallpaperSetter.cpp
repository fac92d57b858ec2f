// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/SystemWallpaperSetter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThread>

#include "platform/system/DesktopProgramWatch.h"
#include "platform/system/MonitorSource.h"
#include "platform/system/RootWindowWallpaper.h"
#include "platform/system/WallpaperLinkFolder.h"

namespace {

// A desktop program started again takes the time it takes to cover the
// monitors, which on a busy machine is many seconds: it is waited for while
// it lives, up to kStartingAtMostMs in all; kNoSignOfLifeMs without it (it
// ended, and nothing started it again) end the wait. One still alive then
// is late, not gone: the update is reported as failed, and it is watched on
// in the background for up to kLateWatchMs, so that the report is taken back
// when it shows the picture after all.
constexpr int kStartingAtMostMs = 60000;
constexpr int kNoSignOfLifeMs = 10000;
constexpr int kLateWatchMs = 15 * 60 * 1000;
// How often a late one is looked at in the background (while the update
// waits, every 50 ms).
constexpr int kLateLookMs = 250;

// The names of earlier updates that stay: a desktop program that was handed
// the new name may still be loading the one before; one that was not (it
// had not shown its desktop yet, and may have read its settings before they
// changed) may hold an older one.
constexpr int kEarlierKeptWhenHanded = 1;
constexpr int kEarlierKeptWhenNotHanded = 3;

enum class DesktopWait
{
    Shown,    // a desktop window covers a monitor
    Late,     // the time ran out while the program lived
    Gone,     // the program ended and nothing started it again
    Cancelled // pause said to stop
};

// Waits until a desktop window covers a monitor after the desktop's program
// (pid, named programName) was started again, up to atMostMs in all while
// it, or one started again in its place, lives. pause(ms) waits between two
// looks and says whether to go on.
DesktopWait WaitForDesktopWindow(const QList<QRect>& monitors, qint64 pid, const QString& programName, int atMostMs,
                                 const std::function<bool(int)>& pause)
{
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer quiet;
    quiet.start();
    while (RootWindowWallpaper::FindDesktopWindow(monitors).isEmpty()) {
        if (quiet.elapsed() >= kNoSignOfLifeMs)
            return DesktopWait::Gone;
        if (waited.elapsed() >= atMostMs)
            return DesktopWait::Late;
        if (!ProcessIsAlive(pid)) {
            // It ended: what looks after it may have started it again.
            pid = DesktopBackgroundSettings::FindRunning(programName, QStringLiteral("default")).pid;
        }
        if (ProcessIsAlive(pid))
            quiet.restart();
        if (!pause(50))
            return DesktopWait::Cancelled;
    }
    return DesktopWait::Shown;
}

} // namespace

// The background watch of a desktop program that was late: its own thread
// looks until the program shows its desktop, it is gone, the time is up, or
// the watch is ended.
class SystemWallpaperSetter::LateDesktopWatch
{
  public:
    LateDesktopWatch(const QList<QRect>& monitors, qint64 pid, const QString& programName)
        : m_thread([this, monitors, pid, programName] {
              const DesktopWait outcome =
                  WaitForDesktopWindow(monitors, pid, programName, kLateWatchMs, [this](int pauseMs) {
                      std::unique_lock<std::mutex> lock(m_mutex);
                      return !m_ending.wait_for(lock, std::chrono::milliseconds(std::max(pauseMs, kLateLookMs)),
                                                [this] { return m_end; });
                  });
              // Told under the lock: once End has returned, shown never runs.
              const std::lock_guard<std::mutex> lock(m_mutex);
              m_over = true;
              m_shownLate = outcome == DesktopWait::Shown && !m_end;
              if (m_shownLate && m_shown)
                  m_shown();
          })
    {
    }
    ~LateDesktopWatch() { End(); }
    LateDesktopWatch(const LateDesktopWatch&) = delete;
    LateDesktopWatch& operator=(const LateDesktopWatch&) = delete;

    bool WhenShown(std::function<void()> shown)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shownLate) {
            shown();
            return true;
        }
        if (m_over || m_end)
            return false;
        m_shown = std::move(shown);
        return true;
    }

    void End()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_end = true;
        }
        m_ending.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_ending;
    bool m_end = false;       // the watch is to end
    bool m_over = false;      // the watch has ended
    bool m_shownLate = false; // it ended because the desktop shows
    std::function<void()> m_shown;
    // Last: it starts when everything above is ready.
    std::thread m_thread;
};

SystemWallpaperSetter::SystemWallpaperSetter(std::shared_ptr<IProcessStarter> starter, QString desktopName,
                                             QString linkFolder, std::function<QString(const QString&)> findProgram)
    : m_starter(std::move(starter)), m_desktopName(std::move(desktopName)), m_linkFolder(std::move(linkFolder)),
      m_findProgram(std::move(findProgram))
{
}

SystemWallpaperSetter::~SystemWallpaperSetter()
{
    EndLateWatch();
}

void SystemWallpaperSetter::EndLateWatch()
{
    std::unique_ptr<LateDesktopWatch> ended;
    {
        const std::lock_guard<std::mutex> lock(m_lateMutex);
        ended = std::move(m_late);
    }
    ended.reset();
}

void SystemWallpaperSetter::WatchLateDesktop(const QList<QRect>& monitors, qint64 pid, const QString& programName)
{
    EndLateWatch();
    auto watch = std::make_unique<LateDesktopWatch>(monitors, pid, programName);
    const std::lock_guard<std::mutex> lock(m_lateMutex);
    m_late = std::move(watch);
}

bool SystemWallpaperSetter::WhenShownLate(std::function<void()> shown)
{
    const std::lock_guard<std::mutex> lock(m_lateMutex);
    return m_late && m_late->WhenShown(std::move(shown));
}

SystemResult SystemWallpaperSetter::ShowWallpaper(const QString& bmpPath)
{
    // A new update: what an earlier one waited for no longer counts.
    EndLateWatch();
    // Where the root window alone is the desktop, the bitmap this program
    // writes goes to it row by row as it lies in the file.
    if (RootAloneIsDesktop()) {
        const PlainBitmapFile plain(bmpPath);
        if (plain.IsPlain()) {
            const SystemResult root = RootWindowWallpaper::Show(plain);
            if (!root)
                return SystemResult::Failure(QStringLiteral("The root window: ") + root.message);
            return root;
        }
    }
    // A file that is not a readable bitmap is never handed on: the desktop
    // would show a blank or keep a broken setting.
    QImageReader reader(bmpPath, "BMP");
    const QImage image = reader.read();
    if (image.isNull())
        return SystemResult::Failure(
            QStringLiteral("The wallpaper file %1 cannot be read: %2").arg(bmpPath, reader.errorString()));
    return ShowWallpaperImage(bmpPath, image);
}

bool SystemWallpaperSetter::RootAloneIsDesktop() const
{
    if (DesktopBackgroundSettings::Detect(DesktopName()) != DesktopBackgroundSettings::Desktop::None ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    QList<QRect> monitorRects;
    for (const MonitorDesc& monitor : CurrentMonitorSource()->Monitors())
        monitorRects << monitor.rect;
    return RootWindowWallpaper::FindDesktopWindow(monitorRects).isEmpty();
}

QString SystemWallpaperSetter::DesktopName() const
{
    return m_desktopName.isEmpty() ? qEnvironmentVariable("XDG_CURRENT_DESKTOP") : m_desktopName;
}

bool SystemWallpaperSetter::ReadsWallpaperFile() const
{
    return DesktopBackgroundSettings::Detect(DesktopName()) != DesktopBackgroundSettings::Desktop::None;
}

SystemResult SystemWallpaperSetter::ShowWallpaperPixels(const QString& bmpPath, const BitmapPixels& pixels)
{
    EndLateWatch();
    if (pixels.IsNull())
        return ShowWallpaper(bmpPath);
    if (RootAloneIsDesktop()) {
        const SystemResult root = RootWindowWallpaper::Show(pixels);
        if (!root)
            return SystemResult::Failure(QStringLiteral("The root window: ") + root.message);
        return root;
    }
    return ShowWallpaperImage(bmpPath, pixels.ToImage());
}

SystemResult SystemWallpaperSetter::ShowWallpaperImage(const QString& bmpPath, const QImage& image)
{
    EndLateWatch();
    if (image.isNull())
        return ShowWallpaper(bmpPath);
    using Desktop = DesktopBackgroundSettings::Desktop;
    const QList<MonitorDesc> monitors = CurrentMonitorSource()->Monitors();
    QList<QRect> monitorRects;
    for (const MonitorDesc& monitor : monitors)
        monitorRects << monitor.rect;
    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    // A desktop program that paints its own background covers the root
    // window with a window of its own. The root window is the desktop only
    // where none does: only there is it touched, so that the root pixmap a
    // desktop program keeps using is never taken from it.
    const QString desktopWindow = haveDisplay ? RootWindowWallpaper::FindDesktopWindow(monitorRects) : QString();
    const bool rootIsDesktop = haveDisplay && desktopWindow.isEmpty();

    const QString desktopName = DesktopName();
    const Desktop desktop = DesktopBackgroundSettings::Detect(desktopName);
    if (desktop == Desktop::None) {
        if (!desktopWindow.isEmpty())
            return SystemResult::Failure(
                QStringLiteral("The desktop \"%1\" (%2) covers the root window with its own background window, "
                               "and its background settings are not known: the root window's wallpaper stays hidden.")
                    .arg(desktopName.isEmpty() ? QStringLiteral("unnamed") : desktopName, desktopWindow));
        const SystemResult root = haveDisplay ? RootWindowWallpaper::Show(image)
                                              : SystemResult::Failure(QStringLiteral("there is no X display."));
        if (!root)
            return SystemResult::Failure(QStringLiteral("The root window: ") + root.message);
        return root;
    }
    const SystemResult root = rootIsDesktop ? RootWindowWallpaper::Show(image) : SystemResult::Ok();

    const QString name = DesktopBackgroundSettings::DisplayName(desktop);
    const WallpaperLinkFolder links(m_linkFolder.isEmpty() ? WallpaperLinkFolder::DefaultFolder() : m_linkFolder);
    QStringList made;
    const auto forget = [&made] {
        for (const QString& file : made)
            QFile::remove(file);
    };
    QString whole;
    QList<DesktopBackgroundSettings::MonitorPicture> pictures;
    // Canvas (0, 0) is the virtual desktop's top-left corner.
    const QRect canvas = VirtualDesktopRect(monitors);
    const QPoint origin = canvas.topLeft();
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        DesktopBackgroundSettings::MonitorPicture picture{monitors[i].name, monitors[i].rect, QString()};
        if (DesktopBackgroundSettings::WantsMonitorPictures(desktop)) {
            const QRect part = monitors[i].rect.translated(-origin) & image.rect();
            if (part.size() != monitors[i].rect.size()) {
                forget();
                return SystemResult::Failure(
                    QStringLiteral("%1: the wallpaper does not cover the monitor %2.").arg(name, monitors[i].name));
            }
            picture.imagePath = links.WriteImage(image.copy(part), QStringLiteral("monitor%1").arg(i));
            if (picture.imagePath.isEmpty()) {
                forget();
                return SystemResult::Failure(QStringLiteral("%1: no picture of the monitor %2 could be written in %3.")
                                                 .arg(name, monitors[i].name, links.Folder()));
            }
            made << picture.imagePath;
        }
        pictures << picture;
    }
    // The picture of the whole X screen, with the canvas where the monitors
    // are: what pcmanfm spans, and what the desktops set through gsettings
    // need where the screen is not the monitors' bounding box (caja centres
    // a spanned picture in the X screen, so one of the box's size lands off
    // the monitors on a larger screen).
    const QSize rootSize = haveDisplay ? RootWindowWallpaper::RootSize() : QSize();
    const QRect screen = QRect(QPoint(0, 0), rootSize.isEmpty() ? canvas.size() : rootSize).united(canvas);
    const auto screenPicture = [&] {
        QImage picture(screen.size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.drawImage(origin - screen.topLeft(), image);
        painter.end();
        return picture;
    };
    const bool spansTheScreen = desktop == Desktop::Gnome || desktop == Desktop::Cinnamon || desktop == Desktop::Mate;
    if (DesktopBackgroundSettings::WantsScreenPicture(desktop)) {
        // It keeps one name: pcmanfm looks at a file again when its time
        // stamp changes.
        whole = links.WriteStableImage(screenPicture(), QStringLiteral("screen"));
        if (whole.isEmpty())
            return SystemResult::Failure(
                QStringLiteral("%1: the picture of the screen could not be written in %2.").arg(name, links.Folder()));
    } else if (spansTheScreen && !rootSize.isEmpty() && screen != QRect(origin, image.size())) {
        whole = links.WriteImage(screenPicture(), QStringLiteral("screen"));
        if (whole.isEmpty())
            return SystemResult::Failure(
                QStringLiteral("%1: the picture of the screen could not be written in %2.").arg(name, links.Folder()));
        made << whole;
    } else if (desktop == Desktop::Lxqt) {
        // pcmanfm-qt stretches the picture over the monitors' bounding box,
        // which need not start at the screen's corner: it gets that part.
        QRect box;
        for (const QRect& rect : monitorRects)
            box |= rect;
        const QRect part = box.translated(-origin) & image.rect();
        whole = part == image.rect() || part.isEmpty() ? links.MakeLink(bmpPath)
                                                       : links.WriteImage(image.copy(part), QStringLiteral("monitors"));
        if (whole.isEmpty())
            return SystemResult::Failure(
                QStringLiteral("%1: no new name for the wallpaper could be made in %2.").arg(name, links.Folder()));
        made << whole;
    } else if (!DesktopBackgroundSettings::WantsMonitorPictures(desktop)) {
        whole = links.MakeLink(bmpPath);
        if (whole.isEmpty())
            return SystemResult::Failure(
                QStringLiteral("%1: no new name for the wallpaper could be made in %2.").arg(name, links.Folder()));
        made << whole;
    }

    const std::shared_ptr<IProcessStarter> starter = m_starter ? m_starter : CurrentProcessStarter();
    DesktopBackgroundSettings settings(*starter, m_findProgram);
    settings.SetDesktopProgramRunning(!desktopWindow.isEmpty());
    settings.SetDesktopProgramStarter(starter);
    if (desktop == Desktop::Lxde && haveDisplay)
        settings.SetWorkspaceCount(RootWindowWallpaper::WorkspaceCount());
    const SystemResult own = settings.Apply(desktop, whole, pictures);
    // A desktop program started again covers the monitors once it has read
    // its settings; the next update's tool needs it running.
    const DesktopWait restart = settings.RestartedDesktopProgram()
                                    ? WaitForDesktopWindow(monitorRects, settings.RestartedProcess().value,
                                                           settings.RestartedProgramName(), kStartingAtMostMs,
                                                           [](int pauseMs) {
                                                               QThread::msleep(static_cast<unsigned long>(pauseMs));
                                                               return true;
                                                           })
                                    : DesktopWait::Shown;
    const bool restartedWithoutDesktop = restart != DesktopWait::Shown;
    // pcmanfm's monitors after the first look at their picture file again
    // when the workspace is announced.
    if (desktop == Desktop::Lxde && !desktopWindow.isEmpty())
        RootWindowWallpaper::AnnounceCurrentWorkspace();
    if (!own) {
        // The desktop still points at the previous names: only the new go.
        forget();
        return own;
    }
    // Its settings name the new pictures, which therefore stay; so do those
    // a desktop program may still load.
    const bool handed = !desktopWindow.isEmpty() || settings.RestartedDesktopProgram();
    links.RemoveOthers(made + settings.NamedBefore(), handed ? kEarlierKeptWhenHanded : kEarlierKeptWhenNotHanded);
    if (restart == DesktopWait::Late) {
        WatchLateDesktop(monitorRects, settings.RestartedProcess().value, settings.RestartedProgramName());
        return SystemResult::Failure(
            QStringLiteral("%1: the desktop program was started again to read its settings, and shows no desktop "
                           "after %2 seconds; it still starts.")
                .arg(name)
                .arg(kStartingAtMostMs / 1000));
    }
    if (restartedWithoutDesktop)
        return SystemResult::Failure(
            QStringLiteral("%1: the desktop program was started again to read its settings, but shows no desktop.")
                .arg(name));
    // Without its desktop program the root window is what shows.
    if (rootIsDesktop && !root && (desktop == Desktop::Lxde || desktop == Desktop::Lxqt))
        return SystemResult::Failure(QStringLiteral("The root window: ") + root.message);
    return own;
}
