// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "platform/system/ProcessStarter.h"
#include "platform/system/SystemResult.h"

// The background settings of desktops that paint their own background over
// the root window: the GNOME family (GNOME, Budgie, Unity, Cinnamon, MATE)
// through gsettings, KDE Plasma through its scripting interface on D-Bus,
// Xfce through xfconf-query, LXQt and LXDE through their desktop programs
// (pcmanfm-qt, pcmanfm) and their settings files. Their tools are run
// without a shell.
//
// A tool that is missing, ends with an error, or (gsettings) leaves the
// setting as it was is a failure whose message names the desktop and why.
class DesktopBackgroundSettings
{
  public:
    enum class Desktop
    {
        None,
        Gnome,
        Cinnamon,
        Mate,
        Kde,
        Xfce,
        Lxqt,
        Lxde
    };

    // One monitor's part of the wallpaper, for desktops that keep one picture
    // per monitor: the monitor's rectangle in screen coordinates and a file
    // that holds exactly that rectangle of the wallpaper.
    struct MonitorPicture
    {
        QString name; // the monitor's name as the X server gives it ("DP-1")
        QRect rect;
        QString imagePath;
    };

    // The desktop named by XDG_CURRENT_DESKTOP (a colon-separated list; the
    // first name we know wins, without regard to case).
    static Desktop Detect(const QString& xdgCurrentDesktop);

    // The desktop's name as messages give it ("KDE Plasma").
    static QString DisplayName(Desktop desktop);

    // True for desktops that show one picture per monitor and cannot span one
    // over all of them: they get a MonitorPicture per monitor.
    static bool WantsMonitorPictures(Desktop desktop);

    // True for LXDE: pcmanfm spans a picture over the whole X screen (the
    // root window's size, from the root's corner), not over the monitors'
    // bounding box; it gets a picture of the root's size.
    static bool WantsScreenPicture(Desktop desktop);

    // A desktop program of the user's that shows the desktop of this display
    // (started with --desktop, DISPLAY as ours): its process id, when it
    // started (milliseconds since the epoch, -1 when unknown), the settings
    // profile it uses (its --profile, else "default"), the file it runs and
    // the arguments it was started with (argv[0] first). Without one, pid and
    // startedAt are -1 and the profile the given default.
    struct RunningProgram
    {
        qint64 pid = -1;
        qint64 startedAt = -1;
        QString profile;
        QString executable;
        QStringList arguments;
    };
    static RunningProgram FindRunning(const QString& program, const QString& fallbackProfile);

    // findProgram finds a tool on PATH (empty when missing); the default asks
    // QStandardPaths.
    DesktopBackgroundSettings(IProcessStarter& starter, std::function<QString(const QString&)> findProgram = {});

    // Points the desktop at the wallpaper: spanning desktops get imagePath
    // (the whole canvas, whose top-left corner is the screen's (0, 0)), the
    // others one picture per monitor. The desktop re-reads a file only when
    // its name changes: the caller gives fresh names for every new image (see
    // WallpaperLinkFolder).
    SystemResult Apply(Desktop desktop, const QString& imagePath, const QList<MonitorPicture>& monitors = {});

    // Whether the desktop's own program shows the desktop now (its window
    // covers the monitors). Without it, LXDE and LXQt get their settings
    // files only: their tools would wait for a desktop that is not there.
    void SetDesktopProgramRunning(bool running) { m_programRunning = running; }

    // The number of workspaces, for desktops that keep a picture per
    // workspace (pcmanfm).
    void SetWorkspaceCount(int count) { m_workspaces = count; }

    // What starts the desktop's own program again where it must read its
    // settings anew (pcmanfm reads a monitor's file after the first only when
    // it starts; pcmanfm-qt keeps the wallpaper mode it read at its start and
    // writes it back when the session ends). The program started runs on
    // after this one. Without it, such a desktop's update fails instead.
    void SetDesktopProgramStarter(std::shared_ptr<IProcessStarter> starter) { m_programStarter = std::move(starter); }

    // True when the last Apply started the desktop's program again: its
    // desktop window comes back once it has started.
    bool RestartedDesktopProgram() const { return m_restarted.IsValid(); }
    // The pictures the desktop's own settings named before the last Apply
    // (pcmanfm-qt's profile, which it writes back from what it holds when
    // the session ends): a desktop program that read them may still load
    // them, so they stay.
    QStringList NamedBefore() const { return m_namedBefore; }

    // The process started then (invalid when none), and its name ("pcmanfm").
    ProcessId RestartedProcess() const { return m_restarted; }
    QString RestartedProgramName() const { return m_restartedName; }

  private:
    bool Run(const QString& program, const QStringList& arguments);
    SystemResult Failure(Desktop desktop, const QString& why) const;
    SystemResult ApplyGsettings(Desktop desktop, const QString& schema, const QString& key, const QString& value,
                                bool darkToo);
    SystemResult ApplyKde(const QList<MonitorPicture>& monitors);
    SystemResult ApplyXfce(const QString& imagePath, const QList<MonitorPicture>& monitors);
    SystemResult ApplyLxqt(const QString& imagePath);
    SystemResult ApplyLxde(const QString& imagePath, qsizetype monitorCount);
    // Ends the running desktop program as a log-out does (SIGTERM: it writes
    // back what it holds and ends), lets writeSettings put in place what it
    // must read, and starts it again as it was started, looked after as its
    // session manager would (DesktopProgramWatch.h). An empty result means
    // done; otherwise why not.
    QString RestartDesktopProgram(const RunningProgram& running, const std::function<bool()>& writeSettings);

    IProcessStarter& m_starter;
    std::function<QString(const QString&)> m_findProgram;
    bool m_programRunning = true;
    int m_workspaces = 1;
    std::shared_ptr<IProcessStarter> m_programStarter;
    ProcessId m_restarted;
    QString m_restartedName;
    QStringList m_namedBefore;
};
