// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "engine/compose/DesktopWallpaperObject.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "platform/core/OwnerThread.h"

class CDesktopInfo;
class IRandomSource;

// The wallpaper manager (one per CEngineState): turns the active wallpaper
// theme list into wallpapers. It holds the active list, expands its entries into a flat list
// of image files, chooses the next image in the list's order (random,
// ascending, descending), keeps a short history for going back, takes one
// pending image that the user chose, records the image it shows in the list,
// and hands the image and the list's effects to the compositor it owns.
//
// User-interface thread only. The update worker changes the wallpaper on a
// snapshot of its own (TakeSnapshot) and hands the result back to this
// thread (ApplyUpdate), so no thread writes what another reads. Every
// changing member checks its thread (COwnerThread): a change from another
// thread ends a test build; a snapshot belongs to the thread that first
// changes it.
class CWallpaperManager
{
  public:
    static constexpr int kMaxHistory = 10;

    CWallpaperManager() = default;
    virtual ~CWallpaperManager();
    CWallpaperManager& operator=(const CWallpaperManager&) = delete;

    // A copy of everything a wallpaper change reads and writes (the list with
    // its effects, the image list, the current and pending image, the
    // history, the compositor with its canvas) that composes on its own copy
    // of the monitor table: the update worker changes the wallpaper on it
    // while this manager stays as it was.
    std::unique_ptr<CWallpaperManager> TakeSnapshot(const CDesktopInfo& monitors) const;
    // Takes over what a change on a snapshot did: the current image, the
    // history, the pending image it showed, the list's last image, and the
    // compositor's canvas and settings. A snapshot of a list that is no
    // longer the active one changes nothing here.
    void ApplyUpdate(CWallpaperManager&& snapshot);

    // Activates the list named by Wallpapers\ActiveThemeList and prepares the
    // canvas: the last written bitmap, or, when there is none (or it cannot
    // be read), a wallpaper without image composed on the canvas alone (no
    // bitmap is written before a picture is composed).
    bool Initialize();
    // Makes a list active and loads it (saving the old list's parameters
    // first when saveOld); composes nothing.
    bool SetActiveThemeList(const QString& name, bool saveOld);
    // Saves the active list's parameters (where it goes on from); false when
    // they could not be written.
    bool SaveParameters() const;
    // Saves the active list's parameters and forgets the list.
    void Reset();
    // Expands the list's entries into the image list.
    void BuildImageList();
    // The next image by the list's order; false (index -1, empty path) when
    // the image list is empty.
    bool ChooseNextImage(int& index, QString& path);
    // First index whose entry equals the path without regard to case; 0 when
    // none does; -1 when the image list is empty.
    int FindImageIndex(const QString& path) const;
    bool IsImageAt(int index, const QString& path) const;
    void AddToHistory(const QString& path);
    void ClearHistory();
    QString GetLastHistoryEntry() const;
    // Shows the pending image or the next one; false when the list yields no
    // image (a wallpaper without image is then composed and set).
    bool NextWallpaper();
    // Shows the newest history image; false when the history was empty (the
    // list's order then chooses).
    bool PreviousWallpaper();

    QString GetActiveThemeListName() const { return m_activeThemeListName; }
    QString GetPendingWallpaperPath() const { return m_pendingWallpaperPath; }
    void SetPendingWallpaperPath(const QString& path);
    int GetHistoryCount() const { return int(m_history.size()); }
    const QStringList& GetHistory() const { return m_history; }
    const QStringList& GetImageList() const { return m_imageList; }
    QString GetCurrentWallpaperPath() const { return m_currentWallpaperPath; }
    int GetCurrentWallpaperIndex() const { return m_currentWallpaperIndex; }
    const CWallpaperThemeList& GetThemeList() const { return m_themeList; }
    CDesktopWallpaperObject& GetWallpaper();
    const CxImage& GetCanvas() const { return m_wallpaper.GetCanvas(); }
    // The active list's image order (the images dialog changes it) and its
    // entries (BuildImageList expands them).
    void SetWallpaperCycle(int cycle);
    void SetThemeListPaths(const QList<CWallpaperPath>& paths);

    // Where the image choice takes its numbers: the engine's random source
    // unless set (tests).
    void SetRandomSource(IRandomSource* random);
    // The monitor table the compositor places the wallpaper on (the screen's
    // size while it is empty); without one, the screen's size.
    void SetMonitorTable(const CDesktopInfo* monitors);

  private:
    friend void RenderCurrentWallpaper(CWallpaperManager& manager);

    // Snapshots only.
    CWallpaperManager(const CWallpaperManager&) = default;

    IRandomSource& Random() const;
    // Ends a test build when the calling thread does not own this manager.
    void CheckOwner(const char* function) const { m_owner.Check("CWallpaperManager", function); }
    // The current image was deleted or moved since it was chosen, or is no
    // readable file: the next one still there takes its place.
    void SkipMissingImage();

    QString m_activeThemeListName;
    CWallpaperThemeList m_themeList;
    QString m_currentWallpaperPath;
    int m_currentWallpaperIndex = -1;
    QString m_pendingWallpaperPath;
    CDesktopWallpaperObject m_wallpaper;
    QStringList m_imageList;
    QStringList m_history;
    IRandomSource* m_pRandom = nullptr;
    // Counts the activations of lists, so that a snapshot's result is applied
    // only to the list it was taken from.
    quint64 m_listGeneration = 0;
    // A snapshot's own monitor table (null in a CEngineState's manager).
    std::shared_ptr<const CDesktopInfo> m_snapshotMonitors;
    COwnerThread m_owner;
};

// Composes and sets the current image of the manager's active list (choosing
// one by the list's order when there is none, and the list's next one when
// the current image file is gone). Runs on the update worker (on a
// snapshot), or on the user-interface thread while no worker runs.
void RenderCurrentWallpaper(CWallpaperManager& manager);

// At the start, before the list is loaded or the bitmap shown: a change that
// the program could not finish (it was killed) may have left the bitmap a
// step ahead of the active list, or a new canvas that never replaced the
// bitmap. Makes the list go on from the image the bitmap shows and removes
// what the change left behind.
void RepairInterruptedWallpaperChange();

// Whether the desktop shows the product's bitmap: the Wallpaper value of the
// user's Control Panel\Desktop key names Desktop Wallpaper.bmp (compared
// without regard to case).
bool IsDesktopWallpaperManaged();
