// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Which image the next wallpaper update shows.
enum class WallpaperUpdateKind
{
    Next,     // the next image of the list
    Previous, // the one shown before (the user's Previous command)
    Reapply,  // the current one again, composed for changed monitors
};

// What the wallpaper schedule asks of the program it runs in: whether an
// update may start now, starting one, and telling the user why one may not.
// User-interface thread.
class IWallpaperScheduleHost
{
  public:
    virtual ~IWallpaperScheduleHost() = default;
    // A wallpaper update is running on its worker.
    virtual bool IsWallpaperUpdateRunning() const = 0;
    // A page or dialog that edits the wallpaper lists is open.
    virtual bool IsWallpaperInterfaceActive() const = 0;
    // That page has chosen an image to show next. Asked only while no update
    // runs (the update may change it).
    virtual bool HasPendingWallpaper() const = 0;
    // Starts the update worker; userInitiated: the user asked for this change
    // (an empty list is then reported).
    virtual void StartWallpaperUpdate(bool userInitiated, WallpaperUpdateKind kind) = 0;
    // Starts the daily check for new wallpapers on the maker's server.
    virtual void StartDailyNewWallpapersCheck() = 0;
    // Tells the user that the wallpaper cannot change while the lists are edited.
    virtual void ShowWallpaperInterfaceActive() = 0;
};
