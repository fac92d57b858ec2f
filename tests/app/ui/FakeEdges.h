// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include "engine/settings/Settings.h"
#include "tests/mock/FakeClock.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/mock/FakeUrlOpener.h"

// The platform's edges that the main program's tests replace: the clock,
// the monitors, the desktop wallpaper setter, the process starter, the URL
// opener, the help viewer and the display server's screensaver. Installed for
// the life of the object (a test fixture's base) and put back after it.
class FakeEdges
{
  protected:
    FakeEdges()
    {
        m_previousClock = SetCurrentClock(m_clock);
        m_previousMonitors = SetCurrentMonitorSource(m_monitors);
        m_previousSetter = SetCurrentWallpaperSetter(m_setter);
        m_previousStarter = SetCurrentProcessStarter(m_starter);
        m_previousOpener = SetCurrentUrlOpener(m_opener);
        m_previousHelp = SetCurrentHelpViewer(m_help);
        m_previousScreensaver = SetCurrentScreensaverControl(m_screensaver);
    }

    ~FakeEdges()
    {
        SetCurrentScreensaverControl(m_previousScreensaver);
        SetCurrentHelpViewer(m_previousHelp);
        SetCurrentUrlOpener(m_previousOpener);
        SetCurrentProcessStarter(m_previousStarter);
        SetCurrentWallpaperSetter(m_previousSetter);
        SetCurrentMonitorSource(m_previousMonitors);
        SetCurrentClock(m_previousClock);
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeMonitorSource> m_monitors = std::make_shared<FakeMonitorSource>();
    std::shared_ptr<FakeDesktopWallpaperSetter> m_setter = std::make_shared<FakeDesktopWallpaperSetter>();
    std::shared_ptr<FakeProcessStarter> m_starter = std::make_shared<FakeProcessStarter>();
    std::shared_ptr<FakeUrlOpener> m_opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeHelpViewer> m_help = std::make_shared<FakeHelpViewer>();
    std::shared_ptr<FakeScreensaverControl> m_screensaver = std::make_shared<FakeScreensaverControl>();

  private:
    std::shared_ptr<IClock> m_previousClock;
    std::shared_ptr<IMonitorSource> m_previousMonitors;
    std::shared_ptr<IDesktopWallpaperSetter> m_previousSetter;
    std::shared_ptr<IProcessStarter> m_previousStarter;
    std::shared_ptr<IUrlOpener> m_previousOpener;
    std::shared_ptr<IHelpViewer> m_previousHelp;
    std::shared_ptr<IScreensaverControl> m_previousScreensaver;
};
