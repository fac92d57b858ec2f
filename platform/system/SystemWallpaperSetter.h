// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QImage>

#include "platform/system/DesktopBackgroundSettings.h"
#include "platform/system/DesktopWallpaperSetter.h"

class IMonitorSource;

// The real wallpaper setter. It sets the X root window's background where the
// root window is the desktop: when no desktop window (_NET_WM_WINDOW_TYPE_DESKTOP)
// covers a monitor. Where the desktop's own program covers it, the root
// window, its properties and the pixmap they name stay that program's. On a
// desktop with background settings of its own (XDG_CURRENT_DESKTOP) it also
// points those settings at fresh files: the whole picture for desktops that
// span one picture over all monitors (LXDE, and the desktops set through
// gsettings where the X screen is not the monitors' bounding box: one of the
// whole X screen; LXQt: one of the monitors' bounding box), one picture per
// monitor for those that cannot. A desktop program that must read its
// settings anew (pcmanfm, pcmanfm-qt) is started again, once, and waited
// for. Then the desktop's own setting decides: when it fails, the update
// fails, whatever the root window shows under it. Without such a desktop the
// root window decides, and a desktop window of an unknown desktop that covers
// the monitors makes it fail: the picture would stay hidden. Every failure's
// message names the desktop and why.
class SystemWallpaperSetter : public IDesktopWallpaperSetter
{
  public:
    // Null arguments take the current process starter and monitor source at
    // the time of each call; an empty desktop name reads XDG_CURRENT_DESKTOP;
    // findProgram finds the desktops' tools (default: on PATH).
    explicit SystemWallpaperSetter(std::shared_ptr<IProcessStarter> starter = nullptr, QString desktopName = {},
                                   QString linkFolder = {}, std::function<QString(const QString&)> findProgram = {});
    // Ends the watch of a late desktop program, if one runs.
    ~SystemWallpaperSetter() override;
    SystemWallpaperSetter(const SystemWallpaperSetter&) = delete;
    SystemWallpaperSetter& operator=(const SystemWallpaperSetter&) = delete;

    SystemResult ShowWallpaper(const QString& bmpPath) override;
    // The same for a picture already in memory; bmpPath is the file that
    // holds it (what spanning desktops are pointed at).
    SystemResult ShowWallpaperImage(const QString& bmpPath, const QImage& image) override;
    // Where the root window alone is the desktop, the pixels go to it as
    // they are; elsewhere as ShowWallpaperImage.
    SystemResult ShowWallpaperPixels(const QString& bmpPath, const BitmapPixels& pixels) override;
    // Only a desktop with background settings of its own is pointed at the file.
    bool ReadsWallpaperFile() const override;
    // A desktop program started again to read its settings that shows no
    // desktop within the time it is given, but still lives, is watched on
    // for kLateWatchMs (the .cpp) in the background.
    bool WhenShownLate(std::function<void()> shown) override;

  private:
    // True where the root window alone is the desktop: no desktop with
    // background settings of its own, and no desktop window over the root.
    bool RootAloneIsDesktop() const;
    // The desktop given at construction, else XDG_CURRENT_DESKTOP.
    QString DesktopName() const;

    // Starts watching a desktop program that was late; ends the watch
    // before, which every update does first.
    void WatchLateDesktop(const QList<QRect>& monitors, qint64 pid, const QString& programName);
    void EndLateWatch();

    class LateDesktopWatch;
    std::mutex m_lateMutex;
    std::unique_ptr<LateDesktopWatch> m_late;
    std::shared_ptr<IProcessStarter> m_starter;
    QString m_desktopName;
    QString m_linkFolder;
    std::function<QString(const QString&)> m_findProgram;
};
