// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// The one place where each system facility gets its real implementation.
// Tests put fakes in with the SetCurrent...() functions; null brings the
// real one back.
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/core/ServiceSlot.h"
#include "platform/system/DesktopHelpViewer.h"
#include "platform/system/DesktopUrlOpener.h"
#include "platform/system/PosixProcessStarter.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "platform/system/X11MonitorSource.h"
#include "platform/system/X11ScreensaverControl.h"

namespace {

// Each facility lives in a function-local static slot that is built on the first call, which C++
// makes safe when several threads arrive at once and which lets other static initialisers use it
// whatever the link order. The slot is handed a factory for the real implementation, and the
// Current and SetCurrent functions below reach it only through its accessor. The rest keeps the
// flag for a screensaver start and works out the monitors' bounding box and primary monitor.
ServiceSlot<IMonitorSource>& MonitorSlot()
{
    static ServiceSlot<IMonitorSource> slot([] { return std::make_shared<X11MonitorSource>(); });
    return slot;
}

ServiceSlot<IProcessStarter>& ProcessSlot()
{
    static ServiceSlot<IProcessStarter> slot([] { return std::make_shared<PosixProcessStarter>(); });
    return slot;
}

ServiceSlot<IDesktopWallpaperSetter>& WallpaperSlot()
{
    // The desktop's own settings are changed through whatever process
    // starter is current when the wallpaper is set.
    static ServiceSlot<IDesktopWallpaperSetter> slot([] { return std::make_shared<SystemWallpaperSetter>(); });
    return slot;
}

ServiceSlot<IUrlOpener>& UrlSlot()
{
    static ServiceSlot<IUrlOpener> slot([] { return std::make_shared<DesktopUrlOpener>(); });
    return slot;
}

ServiceSlot<IHelpViewer>& HelpSlot()
{
    static ServiceSlot<IHelpViewer> slot([] { return std::make_shared<DesktopHelpViewer>(); });
    return slot;
}

ServiceSlot<IScreensaverControl>& ScreensaverSlot()
{
    static ServiceSlot<IScreensaverControl> slot([] { return std::make_shared<X11ScreensaverControl>(); });
    return slot;
}

// The process's own screensaver start, read by the screensaver control.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<bool> g_screensaverStartUnderWay{false};

} // namespace

// The caller gets its own shared reference, so the source it holds stays alive even if another is
// set meanwhile.
std::shared_ptr<IMonitorSource> CurrentMonitorSource()
{
    return MonitorSlot().Get();
}

std::shared_ptr<IMonitorSource> SetCurrentMonitorSource(std::shared_ptr<IMonitorSource> source)
{
    return MonitorSlot().Set(std::move(source));
}

std::shared_ptr<IProcessStarter> CurrentProcessStarter()
{
    return ProcessSlot().Get();
}

// A SystemWallpaperSetter built without a starter asks for the current one at each update, so a
// starter set here counts from the next update on.
std::shared_ptr<IProcessStarter> SetCurrentProcessStarter(std::shared_ptr<IProcessStarter> starter)
{
    return ProcessSlot().Set(std::move(starter));
}

std::shared_ptr<IDesktopWallpaperSetter> CurrentWallpaperSetter()
{
    return WallpaperSlot().Get();
}

std::shared_ptr<IDesktopWallpaperSetter> SetCurrentWallpaperSetter(std::shared_ptr<IDesktopWallpaperSetter> setter)
{
    return WallpaperSlot().Set(std::move(setter));
}

std::shared_ptr<IUrlOpener> CurrentUrlOpener()
{
    return UrlSlot().Get();
}

std::shared_ptr<IUrlOpener> SetCurrentUrlOpener(std::shared_ptr<IUrlOpener> opener)
{
    return UrlSlot().Set(std::move(opener));
}

std::shared_ptr<IHelpViewer> CurrentHelpViewer()
{
    return HelpSlot().Get();
}

std::shared_ptr<IHelpViewer> SetCurrentHelpViewer(std::shared_ptr<IHelpViewer> viewer)
{
    return HelpSlot().Set(std::move(viewer));
}

std::shared_ptr<IScreensaverControl> CurrentScreensaverControl()
{
    return ScreensaverSlot().Get();
}

std::shared_ptr<IScreensaverControl> SetCurrentScreensaverControl(std::shared_ptr<IScreensaverControl> control)
{
    return ScreensaverSlot().Set(std::move(control));
}

// A plain flag, not a count: after two calls with true, one call with false clears it.
void SetScreensaverStartUnderWay(bool underWay)
{
    g_screensaverStartUnderWay = underWay;
}

bool IsScreensaverStartUnderWay()
{
    return g_screensaverStartUnderWay;
}

// While the start flag is set the answer is true at once, and the screensaver control is not
// asked.
bool IsScreensaverRunning()
{
    return IsScreensaverStartUnderWay() || CurrentScreensaverControl()->IsServerScreensaverOn();
}

// The result always reaches (0, 0) on its left and top sides: a lone monitor at x 1920, 1920 wide,
// gives a box from x 0, 3840 wide. SystemWallpaperSetter takes the top-left corner as the
// picture's origin, so a change here shifts every monitor's part.
QRect VirtualDesktopRect(const QList<MonitorDesc>& monitors)
{
    if (monitors.isEmpty())
        return {};
    // The corner starts at (0, 0) and only moves up and left.
    EdgeRect box{0, 0, ToEdgeRect(monitors.first().rect).right, ToEdgeRect(monitors.first().rect).bottom};
    for (const MonitorDesc& monitor : monitors) {
        const EdgeRect r = ToEdgeRect(monitor.rect);
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return FromEdgeRect(box);
}

// A monitor already marked wins and nothing changes; then comes the first one at (0, 0), then the
// first in the list.
void ChoosePrimaryMonitor(QList<MonitorDesc>& monitors)
{
    if (monitors.isEmpty())
        return;
    for (const MonitorDesc& monitor : monitors) {
        if (monitor.primary)
            return;
    }
    // With unmarked monitors at (-1280, 0) and (0, 0), the second is chosen. Returning at the
    // first match marks only one of two mirrored monitors.
    for (MonitorDesc& monitor : monitors) {
        if (monitor.rect.topLeft() == QPoint(0, 0)) {
            monitor.primary = true;
            return;
        }
    }
    // Reached when none starts at (0, 0), as with (0, 200) and (1920, 0); the list is not empty
    // here, so first() is valid.
    monitors.first().primary = true;
}
