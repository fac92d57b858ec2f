// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
//
// The one place where each system facility gets its real implementation.
// Tests put fakes in with the setCurrent...() functions; null brings the
// real one back.
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/system/DesktopHelpViewer.h"
#include "platform/system/DesktopUrlOpener.h"
#include "platform/system/PosixProcessStarter.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "platform/system/X11MonitorSource.h"
#include "platform/system/X11ScreensaverControl.h"

namespace {

template <class Interface> class ServiceSlot
{
  public:
    explicit ServiceSlot(std::function<std::shared_ptr<Interface>()> makeReal) : m_makeReal(std::move(makeReal)) {}

    std::shared_ptr<Interface> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_current)
            m_current = m_makeReal();
        return m_current;
    }

    std::shared_ptr<Interface> set(std::shared_ptr<Interface> replacement)
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<Interface> previous = std::move(m_current);
        m_current = std::move(replacement);
        if (!previous)
            previous = m_makeReal();
        return previous;
    }

  private:
    std::mutex m_mutex;
    std::shared_ptr<Interface> m_current;
    std::function<std::shared_ptr<Interface>()> m_makeReal;
};

ServiceSlot<IMonitorSource>& monitorSlot()
{
    static ServiceSlot<IMonitorSource> slot([] { return std::make_shared<X11MonitorSource>(); });
    return slot;
}

ServiceSlot<IProcessStarter>& processSlot()
{
    static ServiceSlot<IProcessStarter> slot([] { return std::make_shared<PosixProcessStarter>(); });
    return slot;
}

ServiceSlot<IDesktopWallpaperSetter>& wallpaperSlot()
{
    // The desktop's own settings are changed through whatever process
    // starter is current when the wallpaper is set.
    static ServiceSlot<IDesktopWallpaperSetter> slot([] { return std::make_shared<SystemWallpaperSetter>(); });
    return slot;
}

ServiceSlot<IUrlOpener>& urlSlot()
{
    static ServiceSlot<IUrlOpener> slot([] { return std::make_shared<DesktopUrlOpener>(); });
    return slot;
}

ServiceSlot<IHelpViewer>& helpSlot()
{
    static ServiceSlot<IHelpViewer> slot([] { return std::make_shared<DesktopHelpViewer>(); });
    return slot;
}

ServiceSlot<IScreensaverControl>& screensaverSlot()
{
    static ServiceSlot<IScreensaverControl> slot([] { return std::make_shared<X11ScreensaverControl>(); });
    return slot;
}

std::atomic<bool> g_screensaverStartUnderWay{false};

} // namespace

std::shared_ptr<IMonitorSource> currentMonitorSource()
{
    return monitorSlot().get();
}

std::shared_ptr<IMonitorSource> setCurrentMonitorSource(std::shared_ptr<IMonitorSource> source)
{
    return monitorSlot().set(std::move(source));
}

std::shared_ptr<IProcessStarter> currentProcessStarter()
{
    return processSlot().get();
}

std::shared_ptr<IProcessStarter> setCurrentProcessStarter(std::shared_ptr<IProcessStarter> starter)
{
    return processSlot().set(std::move(starter));
}

std::shared_ptr<IDesktopWallpaperSetter> currentWallpaperSetter()
{
    return wallpaperSlot().get();
}

std::shared_ptr<IDesktopWallpaperSetter> setCurrentWallpaperSetter(std::shared_ptr<IDesktopWallpaperSetter> setter)
{
    return wallpaperSlot().set(std::move(setter));
}

std::shared_ptr<IUrlOpener> currentUrlOpener()
{
    return urlSlot().get();
}

std::shared_ptr<IUrlOpener> setCurrentUrlOpener(std::shared_ptr<IUrlOpener> opener)
{
    return urlSlot().set(std::move(opener));
}

std::shared_ptr<IHelpViewer> currentHelpViewer()
{
    return helpSlot().get();
}

std::shared_ptr<IHelpViewer> setCurrentHelpViewer(std::shared_ptr<IHelpViewer> viewer)
{
    return helpSlot().set(std::move(viewer));
}

std::shared_ptr<IScreensaverControl> currentScreensaverControl()
{
    return screensaverSlot().get();
}

std::shared_ptr<IScreensaverControl> setCurrentScreensaverControl(std::shared_ptr<IScreensaverControl> control)
{
    return screensaverSlot().set(std::move(control));
}

void setScreensaverStartUnderWay(bool underWay)
{
    g_screensaverStartUnderWay = underWay;
}

bool isScreensaverStartUnderWay()
{
    return g_screensaverStartUnderWay;
}

bool isScreensaverRunning()
{
    return isScreensaverStartUnderWay() || currentScreensaverControl()->isServerScreensaverOn();
}

QRect virtualDesktopRect(const QList<MonitorDesc>& monitors)
{
    if (monitors.isEmpty())
        return {};
    // The corner starts at (0, 0) and only moves up and left.
    EdgeRect box{0, 0, toEdgeRect(monitors.first().rect).right, toEdgeRect(monitors.first().rect).bottom};
    for (const MonitorDesc& monitor : monitors) {
        const EdgeRect r = toEdgeRect(monitor.rect);
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return fromEdgeRect(box);
}

void choosePrimaryMonitor(QList<MonitorDesc>& monitors)
{
    if (monitors.isEmpty())
        return;
    for (const MonitorDesc& monitor : monitors) {
        if (monitor.primary)
            return;
    }
    for (MonitorDesc& monitor : monitors) {
        if (monitor.rect.topLeft() == QPoint(0, 0)) {
            monitor.primary = true;
            return;
        }
    }
    monitors.first().primary = true;
}
