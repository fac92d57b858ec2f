// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// What the main frame asks of the view inside it (the tabbed Desktop,
// Wallpapers and Screensavers pages). The frame forwards its messages here;
// without a view they go nowhere. All calls come on the user-interface thread.
class IMainView
{
  public:
    virtual ~IMainView() = default;
    // Re-create the current page (its data changed, or the window was shown).
    virtual void OnRefreshPage() {}
    // The language changed: reload the tab captions and re-create the page.
    virtual void OnRelabelTabs() {}
    // The window was hidden: let the current page go.
    virtual void OnDestroyPage() {}
    // A wallpaper update began or ended on the update worker.
    virtual void OnWallpaperUpdateStarted() {}
    virtual void OnWallpaperUpdateFinished() {}
    // The tab shown: 0 Desktop, 1 Wallpapers, 2 Screensavers.
    virtual int GetCurrentTab() const { return 0; }
};
