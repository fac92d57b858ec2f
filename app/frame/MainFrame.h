// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <memory>

#include <QMainWindow>

#include "app/frame/FrameDialogs.h"
#include "app/frame/FrameIds.h"
#include "app/frame/FrameWorkers.h"
#include "app/schedule/WallpaperSchedule.h"
#include "lib/ui/PZTrayIcon.h"
#include "platform/core/UserNotices.h"
#include "platform/ui/CommandRouter.h"

class CEngineState;
class CWallpaperManager;
class IMainView;
class IRandomSource;
class QMenu;

// The main program's top-level window and the owner of everything that lives
// as long as the program: menu bar, status bar, tray icon, the schedule,
// the three worker records (CFrameWorkers), the language in force and the theme-list menus.
// Closing it only hides it in the tray; the Exit command ends the program.
//
// Everything here runs on the user-interface thread except the worker
// procedures (WallpaperUpdateThreadProc, ScreensaverThreadProc,
// NewWallpapersThreadProc), which reach the frame only through calls posted
// by UiThreadChannel, and SetNewWallpapersFound and the Is...Running
// questions, which touch only atomics.
class CMainFrame : public QMainWindow, private IWallpaperScheduleHost
{
    Q_OBJECT
  public:
    // One record per kind of worker (kept by CFrameWorkers).
    using WORKER_THREAD_DATA = CFrameWorkers::WORKER_THREAD_DATA;

    // state: the monitor table and the wallpaper manager the frame, its pages
    // and its dialogs work on (the application's; it outlives the frame).
    explicit CMainFrame(CEngineState& state, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The start-up of the frame: wallpaper manager, screensaver manager's
    // texts, window, language, first-run wizard, help path, tray icon, the
    // UI thread's random generator, schedule and new-wallpapers timers and
    // the automatic version check when due. False: the start-up was undone.
    bool LoadFrame(bool firstRun = false);

    CommandRouter& Router() { return *m_router; }
    CPZTrayIcon& TrayIcon() { return m_trayIcon; }

    // The view that receives the frame's page messages (may be null).
    void SetActiveView(IMainView* view) { m_pActiveView = view; }

    // The monitor table and the wallpaper manager.
    CEngineState& State() const { return m_state; }

    // ---- Schedule (MainFrameSchedule.cpp) ----------------------------------
    // The wallpaper schedule: its timers, the next change and the daily
    // check for new wallpapers. The frame serves as its host.
    CWallpaperSchedule& Schedule() { return *m_schedule; }
    void StartScheduleTimer() { m_schedule->StartScheduleTimer(); }
    void KillScheduleTimers() { m_schedule->KillScheduleTimers(); }
    // A system setting changed; wallpaperChanged when the desktop wallpaper
    // was set by someone. Rebuilds the monitor table after a monitor change.
    void OnSettingChange(bool wallpaperChanged = false);

    // ---- Workers (MainFrameWorkers.cpp) ----------------------------------
    // Starts the check unless one still runs. (The wallpaper update starts
    // from the schedule: Schedule().StartWallpaperUpdate.)
    void StartNewWallpapersCheck(bool forced);

    // Waits until the wallpaper update record is free, serving only the calls
    // that workers send to this thread. UI thread.
    void WaitForWallpaperUpdateWorker();
    // The same for all three records.
    void WaitForAllWorkers();

    // What an update worker hands back: the snapshot it changed the
    // wallpaper on (null when the change was skipped while a screensaver
    // ran), and whether the list gave an image.
    struct WallpaperUpdateResult
    {
        std::shared_ptr<CWallpaperManager> snapshot;
        bool skipped = false;
        bool changed = true;
        bool userInitiated = false;
    };
    // The update worker's two posts. Started: the pages show the change
    // under way. Result, in this order: the manager takes the snapshot, the
    // list is saved with the image the bitmap now shows, the pages hear of
    // the end (unless the program is exiting), the record is freed; then,
    // from the event loop, an empty list is said when the user asked for
    // the change, the schedule goes on and wallpaperUpdateCompleted is
    // emitted.
    void OnWallpaperUpdateStarted();
    void OnWallpaperUpdateResult(WallpaperUpdateResult result);
    // Another program asks for the screensaver: it starts when the desktop's
    // screensaver is switched on and none of ours runs yet.
    void OnShowScreensaverMessage();

    // ---- The frame proper: random numbers, commands (MainFrame.cpp) -------
    // The next number of the user-interface thread's generator (0..32767):
    // every random number of the wallpaper engine comes from here.
    int OnGetRandom();
    // Tests: the generator behind OnGetRandom (the frame owns it).
    void SetRandomGenerator(std::unique_ptr<IRandomSource> generator);

    // A second start of the program asks for the window: shown, restored
    // and brought to the front.
    void OnShowMainWindowMessage();
    // The Exit command: the frame closes for good once the events already
    // queued have run.
    void OnAppExit();
    // The user chose Exit: workers end what they do without reporting to
    // the frame, and a download under way is abandoned. Read on any thread.
    bool IsExitRequested() const { return m_exitRequested.load(); }
    // The same flag, for a download that polls it to give up.
    const std::atomic<bool>& ExitRequestedFlag() const { return m_exitRequested; }
    // The active page reloads what it shows (posted to the view).
    void OnRefreshPage();
    // Tells the user of a failure they must know of (the wallpaper or the
    // settings could not be saved, the desktop did not take the wallpaper):
    // a notification of the desktop, else a balloon of the tray icon, with
    // the program's title. UI thread. The frame shows every notice that
    // RaiseUserNotice raises (platform/core/UserNotices.h) while it lives;
    // code on any thread, in any layer, raises them there. The cause takes
    // the notice back (WithdrawUserNotice: a failure that did not happen
    // after all), where it still shows.
    void ShowUserNotice(const QString& text, const QString& cause = {});
    void WithdrawUserNotice(const QString& cause);

    // The answer to a starting instance's validity question.
    static constexpr quint32 kHandshakeAnswer = 0x4F52564Cu;
    // How long the exit waits for the workers: a change under way is
    // finished and saved, within what a session's log-out allows before it
    // kills the program. A worker still running then is left behind
    // (HasRunningWorkers); the next start repairs what its change left.
    static constexpr int kExitWaitForWorkersMs = 2000;
    // A worker still ran when the exit sequence stopped waiting: the process
    // must end without waiting for its thread.
    bool HasRunningWorkers() const { return m_workers.AnyBusy(); }

    // ---- State the pages and dialogs read and set -------------------------
    // A dialog that changes the wallpaper theme lists is open: the schedule
    // and the wallpaper commands wait until it closes (a pending image that
    // the dialog asked for may still be shown).
    bool IsWallpaperInterfaceActive() const override { return m_bWallpaperInterfaceActive; }
    void SetWallpaperInterfaceActive(bool active) { m_bWallpaperInterfaceActive = active; }
    // The same for the screensaver theme lists and their menu commands.
    bool IsScreensaverInterfaceActive() const { return m_bScreensaverInterfaceActive; }
    void SetScreensaverInterfaceActive(bool active) { m_bScreensaverInterfaceActive = active; }

    // A worker of each kind is running (its record is busy).
    bool IsWallpaperUpdateRunning() const override { return m_workers.WallpaperUpdate().IsBusy(); }
    bool IsScreensaverStarterRunning() const { return m_workers.Screensaver().IsBusy(); }
    bool IsNewWallpapersCheckRunning() const { return m_workers.NewWallpapers().IsBusy(); }

    // The new-wallpapers check found something to show, from its worker
    // thread: the newest wallpaper number known before the check, and the
    // newest one now known. Each is one atomic of the check's record.
    void SetNewWallpapersFound(int previousLatestId, int latestId);
    // The newest wallpaper number known before the last check that found new
    // ones: the new-wallpapers window shows those after it.
    int PreviousLatestWallpaperId() const { return m_workers.NewWallpapers().previous; }

    // The language whose texts are shown (kLanguageEnglish, kLanguageFrench).
    int Language() const { return m_nLanguage; }

    // The command id of the active wallpaper theme list in its menu as the
    // menu last opened; -1 when the list was not among the items.
    int ActiveWallpaperListMenuId() const { return m_nActiveWallpaperListMenuId; }

  signals:
    // The update-start and update-end messages as they reach the frame.
    void wallpaperUpdateStarted();
    void wallpaperUpdateFinished();
    // After an update's completion message was handled.
    void wallpaperUpdateCompleted();
    // The exit sequence has run; the program's loop should end.
    void exitFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // ---- Commands of the menus and tray menu, reached through the router ---
    void SetLanguage(int language);
    void ShowMainWindow();
    void HtmlHelp();
    void OnEnableScreensaver();
    void OnDisableScreensaver();
    // After a short delay, so that the menu has closed first.
    void OnStartScreensaver();
    void StartScreensaverThread();
    void OpenWebLink(int stringId);

    // ---- Theme-list menus (MainFrameThemeListMenus.cpp) --------------------
    void OnManageWallpaperThemeLists();
    void OnSelectWallpaperThemeList(int id);
    void OnManageScreensaverThemeLists();
    void OnSelectScreensaverThemeList(int id);
    // Fills the theme-list submenus of a menu that is about to open.
    void OnInitMenuPopup(QMenu* popup);

    void CreateMenusAndBars();
    int CreateTrayIcon();
    void RegisterCommands();
    void RebuildMenuBar();
    void ExitSequence();
    // The schedule's host (MainFrameSchedule.cpp; the update worker's start
    // in MainFrameWorkers.cpp), with the public IsWallpaperUpdateRunning and
    // IsWallpaperInterfaceActive above.
    bool HasPendingWallpaper() const override;
    void StartWallpaperUpdate(bool userInitiated, WallpaperUpdateKind kind) override;
    void StartDailyNewWallpapersCheck() override;
    void ShowWallpaperInterfaceActive() override;
    void StartWorker(WORKER_THREAD_DATA& record, std::function<void()> body);
    // Saves the active list's parameters; a failure is reported in a box.
    // After a scheduled update, a failure for the same cause as the last one
    // (a full disk) is not reported again until a save has worked.
    void SaveActiveWallpaperParameters(bool afterUpdate = false);
    void FillThemeListSubmenu(QMenu* popup, bool wallpaper);

    std::atomic<bool> m_bWallpaperInterfaceActive{false};
    std::atomic<bool> m_bScreensaverInterfaceActive{false};
    int m_nLanguage = kLanguageEnglish;
    int m_nActiveWallpaperListMenuId = -1;
    int m_nActiveScreensaverListMenuId = -1;

    CommandRouter* m_router = nullptr;
    CPZTrayIcon m_trayIcon;
    std::unique_ptr<CWallpaperSchedule> m_schedule;
    CEngineState& m_state;
    IMainView* m_pActiveView = nullptr;
    std::unique_ptr<IRandomSource> m_random;
    std::unique_ptr<IRandomSource> m_engineRandom;
    CFrameWorkers m_workers;
    bool m_exited = false;
    std::atomic<bool> m_exitRequested{false};
    int m_parametersSaveError = 0; // why the last save of the list's parameters failed; 0: it worked
    UserNoticeHandler m_previousNoticeHandler;
    UserNoticeWithdrawer m_previousNoticeWithdrawer;
};

// Starts the version-check utility of the installation folder with the
// product's identity; automatic: its window closes by itself. Stores the
// check time, also when the start failed.
void RunVersionCheck(bool automatic);

// The program's main frame, found from a widget inside it or else among the
// top-level windows; null when there is none (a page shown on its own).
CMainFrame* FindMainFrame(const QWidget* from = nullptr);
