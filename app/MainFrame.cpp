// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/MainFrame.h"

#include <climits>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "app/MainView.h"
#include "app/WebLinks.h"
#include "app/WorkerThreads.h"
#include "engine/AppData.h"
#include "engine/ProductFolders.h"
#include "engine/RandomSource.h"
#include "engine/ScreensaverManager.h"
#include "engine/Settings.h"
#include "engine/WallpaperManager.h"
#include "engine/WallpaperThemeList.h"
#include "lib/FormatString.h"
#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/resources/Resources.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"
#include "platform/ui/WaitCursor.h"

// Runs the main window: its menus and tray icon, the timers that decide when the wallpaper
// changes, and the worker threads that do the long jobs. Commands reach the frame through the
// router and timer ticks through OnTimer; both end in StartWorker, which runs a job with a record
// kept in the frame. A record counts as busy until its worker frees it, and code that changes the
// wallpaper manager first waits for that. LoadFrame has to run before the window is of use, and
// ExitSequence stops timers, waits for workers and empties the manager, in that order. Calls to
// the view are queued and look the view up again when they run.
std::atomic<bool> g_bExitRequested{false};
// Set by OnSettingChange just before it arms the interval timer, so the flag is in place when that
// update starts. Atomic, like its neighbours, so that it can be read from another thread without a
// lock.
std::atomic<bool> g_bReapplyWallpaper{false};
// True stands for the next wallpaper; OnPreviousWallpaper sets it to false before it triggers an
// update.
std::atomic<bool> g_bNextDirection{true};

namespace {

// The engine's random numbers all come from the frame's generator on the
// user-interface thread, whichever thread composes.
class FrameRandomSource : public IRandomSource
{
  public:
    // Keeps a plain pointer to the frame without owning it. The frame's destructor takes this
    // source away from the engine before the frame's members are destroyed.
    explicit FrameRandomSource(CMainFrame* frame) : m_frame(frame) {}
    int Next() override
    {
        CMainFrame* frame = m_frame;
        // The calling thread gets the number as the result of OnGetRandom, run on the
        // user-interface thread. A user-interface thread blocked in a plain thread wait could not
        // answer, so the frame waits for workers through this same channel.
        return UiThreadChannel::Instance().Send<int>([frame] { return frame->OnGetRandom(); });
    }

  private:
    CMainFrame* m_frame;
};

// Entry i belongs to m_timers[i]: the constructor and Timer() both rely on this order, and both
// loop over exactly four entries.
constexpr int kTimerIds[4] = {IDT_UPDATE_NOW, IDT_UPDATE_INTERVAL, IDT_UPDATE_DAILY, IDT_CHECK_NEW_WALLPAPERS};
constexpr int kMinuteMs = 60000;

// Today at a number of minutes after midnight, in local time; nothing for a
// stored number that is no time of day.
std::optional<qint64> TodayAt(qint64 now, int minutes)
{
    // Valid values run from 0 (midnight) to 1439 (23:59). A stored 870 gives 14:30, from 870 / 60
    // = 14 and 870 % 60 = 30.
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    return QDateTime(today, QTime(minutes / 60, minutes % 60)).toSecsSinceEpoch();
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    m_router = new CommandRouter(this);
    m_trayIcon.Initialize();
    m_trayIcon.SetTarget(m_router);
    // The flag is global and outlives a frame. Were it still set from an earlier one, the first
    // click on this window's close button would end the program instead of hiding it.
    g_bExitRequested = false;

    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(LoadResString(IDS_APP_TITLE));
    setMinimumSize(750, 500);
    setCentralWidget(new QWidget(this));

    for (int i = 0; i < 4; ++i) {
        m_timers[i] = new QTimer(this);
        // Each tick is a one-off, so OnTimer or the code that follows an update must arm the timer
        // again; otherwise the schedule stops there.
        m_timers[i]->setSingleShot(true);
        const int id = kTimerIds[i];
        connect(m_timers[i], &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }

    // Until LoadFrame seeds it with the time, the generator starts as the C
    // library's does.
    m_random = std::make_unique<CRandomGenerator>(1);
    m_engineRandom = std::make_unique<FrameRandomSource>(this);
    SetEngineRandomSource(m_engineRandom.get());

    RegisterCommands();
    connect(m_router, &CommandRouter::initMenuPopup, this, &CMainFrame::OnInitMenuPopup);

    // A change of the monitors: the desktop's screens as Qt reports them.
    auto watchScreen = [this](QScreen* screen) {
        // Queued, so that the check runs after Qt has finished handling the change. The screen is
        // the sender, so the connection goes away with it.
        connect(
            screen, &QScreen::geometryChanged, this, [this] { OnSettingChange(false); }, Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // A screen plugged in later has to be watched too, since the loop above covers just the
    // screens present at the start.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        QMetaObject::invokeMethod(
            this, [this] { OnSettingChange(false); }, Qt::QueuedConnection);
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnSettingChange(false); }, Qt::QueuedConnection);
    });
}

CMainFrame::~CMainFrame()
{
    for (QTimer* timer : m_timers)
        timer->stop();
    // A frame never leaves a worker behind that could still call it.
    WaitForAllWorkers();
    // A worker frees its record while its thread is still finishing, so a free record does not
    // mean that the thread has ended. Each thread still listed is waited for and deleted here,
    // because the deleteLater tied to its finish may not get an event loop to run in. The QPointer
    // is null for a thread that is already deleted.
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
    // After the workers, because a running one may still ask for a number, and before the members
    // go, because the engine holds a bare pointer to m_engineRandom.
    SetEngineRandomSource(nullptr);
    if (FrenchResourcesInForce())
        UseEnglishResources();
}

// Brings the frame into use and returns false when the main menu resource cannot be loaded. The
// managers are set up before the menus and the first-run wizard, and the timers are armed last, so
// no update comes due while the parts it needs are still being prepared.
bool CMainFrame::LoadFrame(bool firstRun)
{
    theWallpaperManager.Initialize();

    CScreensaverManager& screensavers = GetScreensaverManager();
    screensavers.SetDataFolder(GetDataFolder());
    screensavers.SetNoScreensaverMessage(LoadResString(IDS_NO_SCREENSAVER_SELECTED));
    screensavers.SetActiveThemeListName(GetActiveScreensaverThemeList());

    if (!LoadResMenu(IDR_MAINFRAME)) {
        // Undoes the two set-ups above, so that a failed start leaves neither manager with an
        // active list.
        theWallpaperManager.Reset();
        screensavers.SetActiveThemeListName(QString());
        return false;
    }
    CreateMenusAndBars();

    // Called even when the language does not change, since it also sets m_nLanguage, from which
    // the menu takes its check mark. Any stored text other than "french" gives English.
    SetLanguage(GetLanguage() == QLatin1String("french") ? kLanguageFrench : kLanguageEnglish);

    if (firstRun && GetFrameDialogs().runFirstRunWizard)
        GetFrameDialogs().runFirstRunWizard(*this);

    CreateTrayIcon();

    // A generator of another type, put in through SetRandomGenerator, is left unseeded, so its
    // sequence stays the one its provider chose.
    if (auto* generator = dynamic_cast<CRandomGenerator*>(m_random.get()))
        generator->Seed(static_cast<std::uint32_t>(GetCurrentTime()));

    if (GetProfileInt(Setting::Wallpapers::Schedule) != 0)
        StartScheduleTimer();

    // The first look comes a minute after the start; OnTimer then arms the timer again after every
    // tick.
    if (GetProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers) == 1)
        ArmTimer(IDT_CHECK_NEW_WALLPAPERS, kMinuteMs);

    // The automatic version check asks the maker's server: not while the
    // setting still holds the shipped placeholder, which can never answer.
    if (GetProfileInt(Setting::Settings::NewVersionsCheckAuto) != 0 && !IsPlaceholderServer(GetDownloadServer())) {
        // A stored number that is not one of the four accepted intervals counts as 15 days.
        int days = GetProfileInt(Setting::Settings::NewVersionsCheckXDays);
        if (days != 7 && days != 15 && days != 30 && days != 60)
            days = 15;
        const qint64 elapsed = GetCurrentTime() - GetLastNewVersionCheckTime();
        // The division drops the part of a day. With 15 days, 1,295,999 seconds give 14 and no
        // check, while 1,296,000 give 15 and start one.
        if (elapsed / 86400 >= days)
            RunVersionCheck(true);
    }
    return true;
}

void CMainFrame::CreateMenusAndBars()
{
    // QMainWindow makes its status bar on the first call, so the call matters although its result
    // is not used.
    statusBar();
    // The menu bar speaks in the dialogs' font, as the rest of the window.
    menuBar()->setFont(ResourceDialog::DialogFont());
    RebuildMenuBar();
    // Bound to the frame once, here, and not in RebuildMenuBar, which runs again at each language
    // change.
    m_router->AddShortcut(this, QKeySequence(Qt::Key_F1), ID_HELP);
    m_router->AddShortcut(this, QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_CONTEXT_HELP);
}

// Reads the menu anew from the resources in force, which is how a language change reaches it. When
// the menu cannot be loaded, the bar on screen stays as it is.
void CMainFrame::RebuildMenuBar()
{
    const std::optional<ResMenu> menu = LoadResMenu(IDR_MAINFRAME);
    if (!menu)
        return;
    QMenuBar* bar = menuBar();
    // The old popups are collected before BuildMenuBar replaces the bar's contents, since
    // afterwards they could not be found through the bar.
    QList<QMenu*> old;
    for (QAction* action : bar->actions())
        if (QMenu* popup = action->menu())
            old.append(popup);
    m_router->BuildMenuBar(bar, *menu);
    // Deleted later and not at once: a language command comes from one of these very popups, which
    // may still be handling the click.
    for (QMenu* popup : old)
        popup->deleteLater();
}

// Returns 1 when the icon is up and -1 when it could not be created. LoadFrame goes on in both
// cases, and closeEvent checks for a missing icon before it hides the window. The window's own
// icon is set first, so it does not depend on the tray.
int CMainFrame::CreateTrayIcon()
{
    const QIcon icon(QPixmap::fromImage(LoadResIcon(IDR_MAINFRAME)));
    setWindowIcon(icon);
    if (!m_trayIcon.Create(icon, LoadResString(IDS_TRAY_STARTED), LoadResString(IDS_APP_TITLE)))
        return -1;
    m_trayIcon.SetMenuDefaultItem(ID_SHOW_MAIN_WINDOW, false);
    m_trayIcon.ShowIcon();
    return 1;
}

// ---- Commands -------------------------------------------------------------

void CMainFrame::RegisterCommands()
{
    CommandRouter& r = *m_router;
    // The hooks are looked up when the command runs, so dialogs installed
    // after the frame was made are found too.
    auto runHook = [this](std::function<void(CMainFrame&)> FrameDialogs::*hook) {
        // The member pointer names which hook to run, and the hook itself is read at each call.
        // One that is not installed makes the command do nothing.
        return [this, hook] {
            if (const auto& run = GetFrameDialogs().*hook)
                run(*this);
        };
    };
    // Shared by the commands that must not start an update while another runs. The handlers test
    // the same condition again, because the state can change after the menu was drawn.
    auto updateBusy = [this](CommandUI& ui) { ui.Enable(!m_wallpaperUpdateThread.IsBusy()); };

    r.On(
        ID_LANGUAGE_ENGLISH, [this] { SetLanguage(kLanguageEnglish); },
        [this](CommandUI& ui) { ui.SetCheck(m_nLanguage == kLanguageEnglish); });
    r.On(
        ID_LANGUAGE_FRENCH, [this] { SetLanguage(kLanguageFrench); },
        [this](CommandUI& ui) { ui.SetCheck(m_nLanguage == kLanguageFrench); });
    r.On(ID_APP_EXIT, [this] { OnAppExit(); });
    r.On(ID_SETTINGS, runHook(&FrameDialogs::runSettings));
    r.On(ID_BACKUP_RESTORE, [this] {
        // Timers go on ticking while the dialog is open. With this flag set, OnTimer starts no
        // update unless an image is pending, and the wallpaper theme-list commands are disabled,
        // so the lists are not switched during a restore.
        m_bWallpaperInterfaceActive = true;
        if (const auto& hook = GetFrameDialogs().runBackupRestore)
            hook(*this);
        m_bWallpaperInterfaceActive = false;
    });
    r.On(
        ID_NEXT_WALLPAPER, [this] { OnNextWallpaper(); }, updateBusy);
    r.On(
        ID_PREVIOUS_WALLPAPER, [this] { OnPreviousWallpaper(); },
        [this](CommandUI& ui) {
            // The manager's history is read only while no worker changes it.
            ui.Enable(!m_wallpaperUpdateThread.IsBusy() && GetWallpaperUpdateStyle() != WallpaperUpdateStyleCollage &&
                      theWallpaperManager.GetHistoryCount() > 0);
        });
    r.On(
        ID_MANAGE_WALLPAPER_THEME_LISTS, [this] { OnManageWallpaperThemeLists(); },
        [this](CommandUI& ui) { ui.Enable(!m_bWallpaperInterfaceActive); });
    // One handler serves the whole id range, as the items are made when the submenu opens. The
    // check mark goes to the id that FillThemeListSubmenu noted; its -1 matches no item.
    r.OnRange(
        ID_WALLPAPER_THEME_LIST_FIRST, ID_WALLPAPER_THEME_LIST_LAST, [this](int id) { OnSelectWallpaperThemeList(id); },
        [this](CommandUI& ui) {
            ui.Enable(!m_bWallpaperInterfaceActive);
            ui.SetCheck(ui.Id() == m_nActiveWallpaperListMenuId);
        });
    r.On(ID_START_SCREENSAVER, [this] { OnStartScreensaver(); });
    r.On(
        ID_ENABLE_SCREENSAVER, [this] { OnEnableScreensaver(); },
        [](CommandUI& ui) { ui.SetCheck(IsScreenSaveActive()); });
    r.On(
        ID_DISABLE_SCREENSAVER, [this] { OnDisableScreensaver(); },
        [](CommandUI& ui) { ui.SetCheck(!IsScreenSaveActive()); });
    r.On(
        ID_MANAGE_SCREENSAVER_THEME_LISTS, [this] { OnManageScreensaverThemeLists(); },
        [this](CommandUI& ui) { ui.Enable(!m_bScreensaverInterfaceActive); });
    r.OnRange(
        ID_SCREENSAVER_THEME_LIST_FIRST, ID_SCREENSAVER_THEME_LIST_LAST,
        [this](int id) { OnSelectScreensaverThemeList(id); },
        [this](CommandUI& ui) {
            ui.Enable(!m_bScreensaverInterfaceActive);
            ui.SetCheck(ui.Id() == m_nActiveScreensaverListMenuId);
        });
    const std::pair<int, int> links[] = {
        {ID_MAKER_HOME_PAGE, IDS_LINK_MAKER},
        {ID_PRODUCT_HOME_PAGE, IDS_LINK_PRODUCT},
        {ID_FACEBOOK_PAGE, IDS_LINK_FACEBOOK},
        {ID_TWITTER_PAGE, IDS_LINK_TWITTER},
        {ID_WALLPAPER_SITE_PAGE, IDS_LINK_WALLPAPER_SITE},
        {ID_CONTACT, IDS_LINK_CONTACT},
    };
    for (const auto& [command, stringId] : links)
        r.On(command, [this, stringId] { OpenWebLink(stringId); });
    // A check asked for from the menu is a forced one, unlike the daily check, which passes false.
    r.On(ID_NEW_WALLPAPERS, [this] { StartNewWallpapersCheck(true); });
    r.On(ID_CHECK_NEW_VERSIONS, [] { RunVersionCheck(false); });
    r.On(ID_HELP_CONTENTS, [this] { HtmlHelp(); });
    // These ids all lead to the same general help page, whichever window or control has the focus.
    for (int id : {ID_HELP_FINDER, ID_HELP, ID_CONTEXT_HELP, ID_DEFAULT_HELP})
        r.On(id, [this] { HtmlHelp(); });
    r.On(ID_APP_ABOUT, runHook(&FrameDialogs::runAbout));
    r.On(ID_SHOW_MAIN_WINDOW, [this] { ShowMainWindow(); });
}

// Switches the resources and then brings title, menus and tabs in line with what is really in
// force. A French module that fails to load leaves the stored setting alone, and with English in
// force m_nLanguage stays 1. A number that is neither language changes no resources, but the texts
// are still refreshed.
void CMainFrame::SetLanguage(int language)
{
    if (language == kLanguageEnglish) {
        if (FrenchResourcesInForce())
            UseEnglishResources();
        WriteProfileString(Setting::Language, QStringLiteral("english"));
    } else if (language == kLanguageFrench) {
        // The new module is loaded before the one in force goes: when the
        // French module has gone, the texts on screen stay what they were.
        const QString installDir = GetInstallDir();
        if (!installDir.isEmpty() &&
            LoadFrenchResources(JoinPath({installDir, QStringLiteral("LanguageFrench"), QStringLiteral("Orvela.rcc")})))
            WriteProfileString(Setting::Language, QStringLiteral("french"));
    }
    // The menu checks the language that is shown, whatever was asked.
    m_nLanguage = FrenchResourcesInForce() ? kLanguageFrench : kLanguageEnglish;
    SetAppTitle(LoadResString(IDS_APP_TITLE));
    setWindowTitle(LoadResString(IDS_APP_TITLE));
    RebuildMenuBar();
    // The view is tested twice: now, to save a pointless call, and again when the queued call
    // runs, as the view may have gone in between.
    if (m_pActiveView)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_pActiveView)
                    m_pActiveView->OnRelabelTabs();
            },
            Qt::QueuedConnection);
}

// Opens the window for the tray and menu command. A window already visible is at most restored
// from its minimised state; a hidden one is centred on the primary screen first.
void CMainFrame::ShowMainWindow()
{
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Closing the window had its page destroyed, so the page has to be built again. The refresh is
    // queued and therefore runs after show().
    OnRefreshPage();
    show();
}

// Brings the window to the front for a request from outside the window. Unlike ShowMainWindow it
// leaves the position alone, and it raises and activates the window in every case.
void CMainFrame::OnShowMainWindowMessage()
{
    if (isVisible()) {
        if (isMinimized()) {
            showNormal();
        } else {
            showMinimized();
            showNormal();
        }
    } else {
        OnRefreshPage();
        show();
    }
    raise();
    activateWindow();
}

void CMainFrame::OnAppExit()
{
    // Must be set before close() runs, as closeEvent hides the window while the flag is false. The
    // close itself is queued, so the menu command that led here returns first.
    g_bExitRequested = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// The refresh is only queued, so a caller can go on changing state and the page will show the
// result. Without an active view nothing happens.
void CMainFrame::OnRefreshPage()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pActiveView)
                m_pActiveView->OnRefreshPage();
        },
        Qt::QueuedConnection);
}

void CMainFrame::HtmlHelp()
{
    ShowHelp(0);
}

void CMainFrame::OpenWebLink(int stringId)
{
    if (const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener())
        opener->OpenUrl(QUrl(LoadWebLink(stringId)), UrlOrigin::Program);
}

void CMainFrame::OnNextWallpaper()
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    // While a wallpaper dialog or page is in use, a next wallpaper is refused unless an image is
    // already pending. OnTimer applies the same rule, so a request let through here is not dropped
    // there for that reason.
    if (m_bWallpaperInterfaceActive && theWallpaperManager.GetPendingWallpaperPath().isEmpty()) {
        AppMessageBox(this, LoadResString(IDS_WALLPAPER_INTERFACE_ACTIVE), MsgIcon::Information);
        return;
    }
    KillScheduleTimers();
    TriggerWallpaperUpdate();
}

void CMainFrame::OnPreviousWallpaper()
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    // Stricter than OnNextWallpaper: a pending image makes no difference when going back.
    if (m_bWallpaperInterfaceActive) {
        AppMessageBox(this, LoadResString(IDS_WALLPAPER_INTERFACE_ACTIVE), MsgIcon::Information);
        return;
    }
    KillScheduleTimers();
    // Set before the timer is armed, so that the direction is in place by the time the update
    // starts.
    g_bNextDirection = false;
    TriggerWallpaperUpdate();
}

void CMainFrame::SaveActiveWallpaperParameters()
{
    if (!theWallpaperManager.GetThemeList().SaveParameters(theWallpaperManager.GetActiveThemeListName()))
        ShowMessageBox(this, LoadResString(IDS_WALLPAPER_LIST_NOT_SAVED), LoadResString(IDS_ERROR_CAPTION),
                       MsgIcon::Error);
}

void CMainFrame::OnManageWallpaperThemeLists()
{
    // Set before the wait. The other way round, a timer tick could start a new update between the
    // end of the old one and the opening of the dialog.
    m_bWallpaperInterfaceActive = true;
    WaitForWallpaperUpdateWorker();
    const QString name = theWallpaperManager.GetActiveThemeListName();
    // Saved now, because the list may be renamed or deleted in the dialog; the switches below pass
    // false, so the list being left is not written again.
    SaveActiveWallpaperParameters();
    ManageThemeListsResult result;
    if (const auto& hook = GetFrameDialogs().runManageThemeLists)
        result = hook(*this, 1, name);
    if (result.changed) {
        CWaitCursor cursor;
        // Compared without regard to case, so that "Summer" turned into "summer" does not count as
        // another list and the wallpaper is not rendered again.
        if (name.compare(result.activeListName, Qt::CaseInsensitive) != 0) {
            theWallpaperManager.SetActiveThemeList(result.activeListName, false);
            RenderCurrentWallpaper();
        } else if (name != result.activeListName) {
            // The active list was renamed in its letter case only: the same
            // list, under its new spelling.
            theWallpaperManager.SetActiveThemeList(result.activeListName, false);
        }
        OnRefreshPage();
    }
    m_bWallpaperInterfaceActive = false;
}

void CMainFrame::OnSelectWallpaperThemeList(int id)
{
    QStringList names;
    GetWallpaperThemeListNames(names);
    // The id gives the position in the names: 36003 - 36001 = 2, the third list. A position
    // outside the names read just now is ignored.
    const int index = id - ID_WALLPAPER_THEME_LIST_FIRST;
    if (index < 0 || index >= names.size())
        return;
    CWaitCursor cursor;
    // The active list must not change under a running update, so the switch waits for the worker
    // to end.
    WaitForWallpaperUpdateWorker();
    theWallpaperManager.SetActiveThemeList(names[index], true);
    OnRefreshPage();
    RenderCurrentWallpaper();
}

void CMainFrame::OnManageScreensaverThemeLists()
{
    m_bScreensaverInterfaceActive = true;
    CScreensaverManager& manager = GetScreensaverManager();
    const QString name = manager.GetActiveThemeListName();
    ManageThemeListsResult result;
    if (const auto& hook = GetFrameDialogs().runManageThemeLists)
        result = hook(*this, 2, name);
    if (result.changed) {
        CWaitCursor cursor;
        // Also when only the letter case of the active list's name changed.
        if (name != result.activeListName) {
            // The manager holds the name in memory and the setting keeps it for the next start,
            // when LoadFrame reads it back. Both have to change together.
            manager.SetActiveThemeListName(result.activeListName);
            WriteProfileString(Setting::Screensavers::ActiveThemeList, result.activeListName);
        }
        OnRefreshPage();
    }
    m_bScreensaverInterfaceActive = false;
}

void CMainFrame::OnSelectScreensaverThemeList(int id)
{
    CScreensaverManager& manager = GetScreensaverManager();
    QStringList names;
    GetScreensaverThemeListNames(manager, names);
    const int index = id - ID_SCREENSAVER_THEME_LIST_FIRST;
    if (index < 0 || index >= names.size())
        return;
    CWaitCursor cursor;
    manager.SetActiveThemeListName(names[index]);
    WriteProfileString(Setting::Screensavers::ActiveThemeList, names[index]);
    OnRefreshPage();
}

void CMainFrame::OnEnableScreensaver()
{
    RegistryStore(RegistryHive::CurrentUser)
        .WriteString(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("ScreenSaveActive"), QStringLiteral("1"));
}

void CMainFrame::OnDisableScreensaver()
{
    RegistryStore(RegistryHive::CurrentUser)
        .WriteString(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("ScreenSaveActive"), QStringLiteral("0"));
}

// The timer is tied to the frame, so a frame destroyed within the half second drops the call;
// after the exit sequence StartWorker refuses it.
void CMainFrame::OnStartScreensaver()
{
    // Half a second for the menu to close before the screensaver covers the
    // screen; the user-interface thread stays free meanwhile.
    QTimer::singleShot(500, this, [this] { StartScreensaverThread(); });
}

void CMainFrame::OnInitMenuPopup(QMenu* popup)
{
    // The submenus are recognised by their first command, not by pointer, because each rebuild of
    // the menu bar makes new popups.
    const int first = CommandRouter::FirstCommandId(popup);
    if (first == ID_MANAGE_WALLPAPER_THEME_LISTS)
        FillThemeListSubmenu(popup, true);
    else if (first == ID_MANAGE_SCREENSAVER_THEME_LISTS)
        FillThemeListSubmenu(popup, false);
}

void CMainFrame::FillThemeListSubmenu(QMenu* popup, bool wallpaper)
{
    // The fixed part is the manage item and its separator; the lists follow
    // and are put in anew each time the submenu opens.
    const QList<QAction*> actions = popup->actions();
    // Starts at 2 to keep the two fixed entries. It walks a copy of the action list, so removing
    // items does not shift the positions still to come. The removed actions are not deleted by
    // this.
    for (qsizetype i = 2; i < actions.size(); ++i)
        popup->removeAction(actions[i]);

    QStringList names;
    QString active;
    int firstId;
    int promptId;
    if (wallpaper) {
        GetWallpaperThemeListNames(names);
        active = theWallpaperManager.GetActiveThemeListName();
        firstId = ID_WALLPAPER_THEME_LIST_FIRST;
        promptId = IDS_SET_WALLPAPER_THEME;
    } else {
        GetScreensaverThemeListNames(GetScreensaverManager(), names);
        active = GetScreensaverManager().GetActiveThemeListName();
        firstId = ID_SCREENSAVER_THEME_LIST_FIRST;
        promptId = IDS_SET_SCREENSAVER_THEME;
    }
    const QString prompt = LoadResString(promptId);
    // Found anew each time: an active list that is no longer listed checks
    // no item, rather than the one that took its place.
    (wallpaper ? m_nActiveWallpaperListMenuId : m_nActiveScreensaverListMenuId) = -1;
    // The limit matches the id range: 36001 + 499 = 36500, the last wallpaper id. Without it, the
    // 501st wallpaper list would take the first screensaver id.
    for (int i = 0; i < names.size() && i < kMaxThemeListMenuItems; ++i) {
        // The router supplies the action for the id, so a click runs the handler registered for
        // the range, and the text is simply replaced on each opening.
        QAction* action = m_router->Action(firstId + i);
        action->setText(names[i]);
        action->setStatusTip(FormatString(prompt, names[i]));
        popup->addAction(action);
        if (names[i] == active)
            (wallpaper ? m_nActiveWallpaperListMenuId : m_nActiveScreensaverListMenuId) = firstId + i;
    }
}

// ---- Timers ---------------------------------------------------------------

QTimer* CMainFrame::Timer(int id) const
{
    // An id that is not in the table gives a null pointer, which the callers below treat as a
    // timer that is not armed.
    for (int i = 0; i < 4; ++i)
        if (kTimerIds[i] == id)
            return m_timers[i];
    return nullptr;
}

void CMainFrame::ArmTimer(int id, int milliseconds)
{
    // Starting a timer that already runs begins its time again, so arming twice gives one tick and
    // not two.
    if (QTimer* timer = Timer(id))
        timer->start(milliseconds);
}

void CMainFrame::KillTimer(int id)
{
    if (QTimer* timer = Timer(id))
        timer->stop();
}

bool CMainFrame::IsTimerArmed(int id) const
{
    const QTimer* timer = Timer(id);
    return timer && timer->isActive();
}

// Gives 0 for a timer that is not armed, even if it was given an interval earlier.
int CMainFrame::TimerInterval(int id) const
{
    const QTimer* timer = Timer(id);
    return timer && timer->isActive() ? timer->interval() : 0;
}

// Arms the timer that the stored schedule asks for. When any of the three update timers is running
// it does nothing, so it can be called freely without delaying an update that is already on its
// way.
void CMainFrame::StartScheduleTimer()
{
    if (IsTimerArmed(IDT_UPDATE_NOW) || IsTimerArmed(IDT_UPDATE_INTERVAL) || IsTimerArmed(IDT_UPDATE_DAILY))
        return;
    switch (GetProfileInt(Setting::Wallpapers::Schedule)) {
    case WallpaperScheduleInterval: {
        // A timer takes at most INT_MAX milliseconds.
        const qint64 seconds = std::clamp<qint64>(GetUpdateSecondInterval(), 1, INT_MAX / 1000);
        ArmTimer(IDT_UPDATE_INTERVAL, int(seconds * 1000));
        break;
    }
    case WallpaperScheduleDaily:
        // The daily schedule looks at the clock every minute instead of sleeping until the due
        // time, so a change of the setting or the clock is noticed at the next tick.
        ArmTimer(IDT_UPDATE_DAILY, kMinuteMs);
        break;
    default:
        break;
    }
}

void CMainFrame::KillScheduleTimers()
{
    KillTimer(IDT_UPDATE_NOW);
    KillTimer(IDT_UPDATE_INTERVAL);
    KillTimer(IDT_UPDATE_DAILY);
}

void CMainFrame::TriggerWallpaperUpdate()
{
    KillScheduleTimers();
    // A tenth of a second lets the calling command return before the update starts, and repeated
    // requests within it merge into one.
    ArmTimer(IDT_UPDATE_NOW, 100);
}

// Decides for each tick whether the work may start now. An update that starts leaves its timers
// off, and OnUpdateDesktopWallpaperCompleted arms the schedule again; one that may not start has
// to arm it here, or the schedule would end.
void CMainFrame::OnTimer(int id)
{
    switch (id) {
    case IDT_UPDATE_NOW:
    case IDT_UPDATE_INTERVAL: {
        // An interval tick that comes while an immediate request is waiting takes that request
        // over and counts as the user's. Both timers are stopped so that the request is not
        // carried out twice.
        const bool userInitiated = id == IDT_UPDATE_NOW || IsTimerArmed(IDT_UPDATE_NOW);
        KillTimer(IDT_UPDATE_NOW);
        KillTimer(IDT_UPDATE_INTERVAL);
        // The pending image is read only while no worker can change it.
        const bool free = !m_wallpaperUpdateThread.IsBusy();
        const bool mayStart =
            free && (!m_bWallpaperInterfaceActive || !theWallpaperManager.GetPendingWallpaperPath().isEmpty());
        if (mayStart)
            StartWallpaperUpdateThread(userInitiated);
        else if (GetWallpaperSchedule() != WallpaperScheduleNever)
            StartScheduleTimer();
        break;
    }
    case IDT_UPDATE_DAILY: {
        KillTimer(IDT_UPDATE_DAILY);
        // Rounded down to the full minute, as the due time has no seconds: 1,000,030 becomes
        // 1,000,020.
        const qint64 now = GetCurrentTime() / 60 * 60;
        const std::optional<qint64> due = TodayAt(now, GetProfileInt(Setting::Wallpapers::UpdateEveryDayAt));
        // True from the due time until midnight, as long as the last update is older than the due
        // time. With 14:30 set, a program started at 18:00 still makes up for the missed update. A
        // stored number that is no time of day gives no due time, and the timer just goes on.
        if (due && now >= *due && GetWallpaperLastUpdateTime() < *due && !m_bWallpaperInterfaceActive &&
            !m_wallpaperUpdateThread.IsBusy()) {
            StartWallpaperUpdateThread(false);
        } else if (GetWallpaperSchedule() != WallpaperScheduleNever) {
            StartScheduleTimer();
        }
        break;
    }
    case IDT_CHECK_NEW_WALLPAPERS: {
        KillTimer(IDT_CHECK_NEW_WALLPAPERS);
        const qint64 now = GetCurrentTime();
        const qint64 last = GetNewWallpapersLastCheckTime();
        // Compares local calendar days, not 24 hours: a check made late yesterday does not put off
        // today's.
        if (QDateTime::fromSecsSinceEpoch(last).date() != QDateTime::fromSecsSinceEpoch(now).date()) {
            const std::optional<qint64> due = TodayAt(now, GetNewWallpapersDailyCheckTime());
            if (due && now >= *due) {
                // The daily check asks the maker's server only where one is
                // set up; the shipped placeholder answers nobody.
                if (!IsPlaceholderServer(GetDownloadServer())) {
                    // Stored before the check starts, so a check that fails is not repeated every
                    // minute for the rest of the day.
                    SetNewWallpapersLastCheckTime(now);
                    StartNewWallpapersCheck(false);
                }
            }
        }
        ArmTimer(IDT_CHECK_NEW_WALLPAPERS, kMinuteMs);
        break;
    }
    default:
        break;
    }
}

// ---- Workers ----------------------------------------------------------------

void CMainFrame::StartWorker(WORKER_THREAD_DATA& record, std::function<void()> body)
{
    // After the exit sequence no worker starts (a delayed screensaver start
    // may still come due).
    if (m_exited)
        return;
    record.mainWindow = this;
    QThread* thread = QThread::create(std::move(body));
    // Busy from before the thread runs; only the worker frees the record.
    record.thread = thread;
    // Entries whose thread has been deleted have turned null; dropping them here keeps the list
    // from growing with every job.
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Last of all: a short job could otherwise free the record before it was filled in, and the
    // record would then stay busy for good.
    thread->start();
}

// Does nothing while an update runs, because the worker is still using the single record that
// would be filled in here. The record lives in the frame, which is why the destructor waits for
// the workers.
void CMainFrame::StartWallpaperUpdateThread(bool userInitiated)
{
    if (m_wallpaperUpdateThread.IsBusy())
        return;
    m_wallpaperUpdateThread.value = static_cast<int>(static_cast<std::uint32_t>(GetCurrentTime()));
    m_wallpaperUpdateThread.userInitiated = userInitiated;
    StartWorker(m_wallpaperUpdateThread, [this] { WallpaperUpdateThreadProc(m_wallpaperUpdateThread); });
}

void CMainFrame::StartScreensaverThread()
{
    if (m_screensaverThread.IsBusy())
        return;
    m_screensaverThread.value = static_cast<int>(static_cast<std::uint32_t>(GetCurrentTime()));
    StartWorker(m_screensaverThread, [this] { ScreensaverThreadProc(m_screensaverThread); });
}

// A request made while a check runs is dropped, even a forced one; the running check keeps its own
// forced value.
void CMainFrame::StartNewWallpapersCheck(bool forced)
{
    if (m_newWallpapersThread.IsBusy())
        return;
    m_newWallpapersThread.forced = forced;
    StartWorker(m_newWallpapersThread, [this] { NewWallpapersThreadProc(m_newWallpapersThread); });
}

// Waits through the channel and not on the thread itself. The worker may be asking this thread for
// a random number, and with a plain wait each would hold up the other.
void CMainFrame::WaitForWallpaperUpdateWorker()
{
    UiThreadChannel::Instance().WaitForWorker([this] { return !m_wallpaperUpdateThread.IsBusy(); });
}

// One condition covers all three records, so a worker that starts during the wait is waited for as
// well.
void CMainFrame::WaitForAllWorkers()
{
    UiThreadChannel::Instance().WaitForWorker([this] {
        return !m_wallpaperUpdateThread.IsBusy() && !m_screensaverThread.IsBusy() && !m_newWallpapersThread.IsBusy();
    });
}

int CMainFrame::OnGetRandom()
{
    // Runs on the user-interface thread for every caller, so the generator needs no lock.
    return m_random->Next();
}

void CMainFrame::SetRandomGenerator(std::unique_ptr<IRandomSource> generator)
{
    // A null generator is ignored, which keeps m_random usable at all times.
    if (generator)
        m_random = std::move(generator);
}

void CMainFrame::OnWallpaperUpdateStarted()
{
    if (m_pActiveView)
        m_pActiveView->OnWallpaperUpdateStarted();
    emit wallpaperUpdateStarted();
}

void CMainFrame::OnWallpaperUpdateFinished()
{
    if (m_pActiveView)
        m_pActiveView->OnWallpaperUpdateFinished();
    emit wallpaperUpdateFinished();
}

void CMainFrame::OnUpdateDesktopWallpaperCompleted()
{
    // An update that ended just as the user chose Exit may still post this
    // after the exit sequence saved and emptied the manager: nothing is left
    // to schedule or save then.
    if (m_exited)
        return;
    if (GetProfileInt(Setting::Wallpapers::Schedule) != 0)
        StartScheduleTimer();
    // The worker that posted this may still be freeing its record, and a
    // command may even have started the next one: the list is saved only
    // while no worker uses the manager.
    WaitForWallpaperUpdateWorker();
    SaveActiveWallpaperParameters();
    emit wallpaperUpdateCompleted();
}

void CMainFrame::OnShowScreensaverMessage()
{
    // A screensaver that is already running is left alone, and a request while screensavers are
    // switched off has no effect.
    if (IsScreenSaveActive() && !m_screensaverThread.IsBusy())
        StartScreensaverThread();
}

// Reacts to changed monitors and to a wallpaper changed on the desktop. The screen signals pass
// false, so for them only the first part can apply.
void CMainFrame::OnSettingChange(bool wallpaperChanged)
{
    if (theAppData.m_desktopInfo.HasChanged() && GetProfileInt(Setting::Wallpapers::UpdateResolutionChanged) != 0) {
        CWaitCursor cursor;
        // The running update ends before the desktop information is rebuilt, so the information
        // does not change halfway through it.
        WaitForWallpaperUpdateWorker();
        theAppData.m_desktopInfo.Rebuild();
        KillScheduleTimers();
        g_bReapplyWallpaper = true;
        // The interval timer is used for this single short delay because OnTimer counts the
        // immediate timer as a request by the user, which this is not.
        ArmTimer(IDT_UPDATE_INTERVAL, 100);
    }
    if (wallpaperChanged && !IsDesktopWallpaperManaged() && m_pActiveView && m_pActiveView->GetCurrentTab() == 0)
        OnRefreshPage();
}

// ---- Close and exit -----------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Without the flag set by OnAppExit, closing the window puts it away and the program runs on,
    // so that scheduled updates continue.
    if (!g_bExitRequested) {
        event->ignore();
        // Without an icon in a tray (the desktop has none, or it has not
        // come up yet) a hidden window could not be reached again: it goes
        // to the task list instead. (A screenless platform has neither.)
        if (m_trayIcon.IsRemoved() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            showMinimized();
            return;
        }
        hide();
        // The page is taken down after the window is hidden; both ways of showing a hidden window
        // ask for a refresh that builds it again.
        if (m_pActiveView)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_pActiveView)
                        m_pActiveView->OnDestroyPage();
                },
                Qt::QueuedConnection);
        return;
    }
    ExitSequence();
    event->accept();
    emit exitFinished();
}

// Ends the frame's work once; a second call returns at once. Timers stop first so that no tick
// starts a job during the wait, and the manager is emptied after the workers, which may still be
// using it.
void CMainFrame::ExitSequence()
{
    if (m_exited)
        return;
    for (QTimer* timer : m_timers)
        timer->stop();
    if (const auto& hook = GetFrameDialogs().showNewWallpapersDialog)
        hook(*this, false);
    m_trayIcon.RemoveIcon();
    WaitForAllWorkers();
    theWallpaperManager.Reset();
    // From here on StartWorker and OnUpdateDesktopWallpaperCompleted do nothing, so calls that
    // were queued earlier cannot touch the emptied manager.
    m_exited = true;
}

// ---- Version check ---------------------------------------------------------

void RunVersionCheck(bool automatic)
{
    const QString installDir = GetInstallDir();
    if (!installDir.isEmpty()) {
        // The arguments go to the utility one by one, so no stored text can
        // add switches of its own.
        QStringList arguments{QStringLiteral("/lang"),           GetLanguage(),
                              QStringLiteral("/name"),           LoadResString(IDS_APP_TITLE),
                              QStringLiteral("/appversion"),     GetAppVersion(),
                              QStringLiteral("/appversionbeta"), QStringLiteral("7"),
                              QStringLiteral("/releasedate"),    GetAppReleaseDate(),
                              QStringLiteral("/checkurl"),       QStringLiteral("orvela/free/"),
                              QStringLiteral("/homepageurl"),    LoadWebLink(IDS_LINK_PRODUCT)};
        // Added for the automatic check alone; one asked for from the menu runs without this
        // switch.
        if (automatic)
            arguments << QStringLiteral("/autoclose") << QStringLiteral("true");
        StartDetached(CurrentProcessStarter(), JoinPath(installDir, QStringLiteral("Pollmate")), arguments);
    }
    // Recorded even when there is no install folder and nothing was started. The time is that of
    // the attempt, not of an answer, and LoadFrame counts the days to the next automatic check
    // from it.
    SetLastNewVersionCheckTime(GetCurrentTime());
}
