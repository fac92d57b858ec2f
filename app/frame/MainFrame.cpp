// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The frame proper: window, menu bar, tray icon, language, the commands of
// the frame and the exit sequence. The schedule's host, the workers and the
// theme-list menus live in MainFrameSchedule.cpp, MainFrameWorkers.cpp and
// MainFrameThemeListMenus.cpp.
#include "app/frame/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "OrvelaResourceIds.h"
#include "app/frame/HelpPages.h"
#include "app/frame/MainView.h"
#include "app/frame/WebLinks.h"
#include "app/schedule/QtScheduleTimers.h"
#include "engine/common/RandomSource.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/resources/Resources.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

namespace {

// The engine's random numbers all come from the frame's generator on the
// user-interface thread, whichever thread composes.
class FrameRandomSource : public IRandomSource
{
  public:
    explicit FrameRandomSource(CMainFrame* frame) : m_frame(frame) {}
    int Next() override
    {
        CMainFrame* frame = m_frame;
        return UiThreadChannel::Instance().Send<int>([frame] { return frame->OnGetRandom(); });
    }

  private:
    CMainFrame* m_frame;
};

} // namespace

CMainFrame::CMainFrame(CEngineState& state, QWidget* parent) : QMainWindow(parent), m_state(state)
{
    m_router = new CommandRouter(this);
    m_trayIcon.Initialize();
    m_trayIcon.SetTarget(m_router);

    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(LoadResString(IDS_APP_TITLE));
    setMinimumSize(750, 500);
    setCentralWidget(new QWidget(this));

    IWallpaperScheduleHost& scheduleHost = *this;
    m_schedule = std::make_unique<CWallpaperSchedule>(scheduleHost, std::make_unique<QtScheduleTimers>());

    // Until LoadFrame seeds it with the time, the generator starts as the C
    // library's does.
    m_random = std::make_unique<CRandomGenerator>(1);
    m_engineRandom = std::make_unique<FrameRandomSource>(this);
    SetEngineRandomSource(m_engineRandom.get());

    RegisterCommands();
    connect(m_router, &CommandRouter::initMenuPopup, this, &CMainFrame::OnInitMenuPopup);

    // Failures met anywhere in the program reach the user through the frame.
    m_previousNoticeHandler =
        SetUserNoticeHandler([this](const QString& cause, const QString& text) { ShowUserNotice(text, cause); });
    m_previousNoticeWithdrawer =
        SetUserNoticeWithdrawer([this](const QString& cause) { CMainFrame::WithdrawUserNotice(cause); });

    // A change of the monitors: the desktop's screens as Qt reports them.
    auto watchScreen = [this](QScreen* screen) {
        connect(
            screen, &QScreen::geometryChanged, this, [this] { OnSettingChange(false); }, Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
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
    SetUserNoticeHandler(std::move(m_previousNoticeHandler));
    SetUserNoticeWithdrawer(std::move(m_previousNoticeWithdrawer));
    m_schedule->StopAllTimers();
    // A frame never leaves a worker behind that could still call it.
    m_workers.JoinAll();
    SetEngineRandomSource(nullptr);
    if (FrenchResourcesInForce())
        UseEnglishResources();
}

bool CMainFrame::LoadFrame(bool firstRun)
{
    m_state.Wallpapers().Initialize();

    CScreensaverManager& screensavers = m_state.Screensavers();
    screensavers.SetDataFolder(GetDataFolder());
    screensavers.SetActiveThemeListName(GetActiveScreensaverThemeList());

    if (!LoadResMenu(IDR_MAINFRAME)) {
        m_state.Wallpapers().Reset();
        screensavers.SetActiveThemeListName(QString());
        return false;
    }
    CreateMenusAndBars();

    SetLanguage(GetLanguage() == QLatin1String("french") ? kLanguageFrench : kLanguageEnglish);

    if (firstRun && GetFrameDialogs().runFirstRunWizard) {
        GetFrameDialogs().runFirstRunWizard(*this);
        // The user has just let the program manage the wallpaper: the first
        // one is shown now, as a scheduled change, rather than one whole
        // interval later on a desktop that may have nothing on it.
        m_schedule->ArmFirstChange();
    }

    CreateTrayIcon();

    if (auto* generator = dynamic_cast<CRandomGenerator*>(m_random.get()))
        generator->Seed(static_cast<std::uint32_t>(GetCurrentTime()));

    m_schedule->ArmStartupTimers();

    // The automatic version check asks the maker's server: not while the
    // setting still holds the shipped placeholder, which can never answer.
    if (GetProfileInt(Setting::Settings::NewVersionsCheckAuto) != 0 && !IsPlaceholderServer(GetDownloadServer())) {
        int days = GetProfileInt(Setting::Settings::NewVersionsCheckXDays);
        if (days != 7 && days != 15 && days != 30 && days != 60)
            days = 15;
        const qint64 elapsed = GetCurrentTime() - GetLastNewVersionCheckTime();
        if (elapsed / 86400 >= days)
            RunVersionCheck(true);
    }
    return true;
}

void CMainFrame::CreateMenusAndBars()
{
    statusBar();
    // The menu bar speaks in the dialogs' font, as the rest of the window.
    menuBar()->setFont(ResourceDialog::DialogFont());
    RebuildMenuBar();
    m_router->AddShortcut(this, QKeySequence(Qt::Key_F1), ID_HELP);
    m_router->AddShortcut(this, QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_CONTEXT_HELP);
}

void CMainFrame::RebuildMenuBar()
{
    const std::optional<ResMenu> menu = LoadResMenu(IDR_MAINFRAME);
    if (!menu)
        return;
    QMenuBar* bar = menuBar();
    QList<QMenu*> old;
    for (QAction* action : bar->actions())
        if (QMenu* popup = action->menu())
            old.append(popup);
    m_router->BuildMenuBar(bar, *menu);
    for (QMenu* popup : old)
        popup->deleteLater();
}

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

void CMainFrame::ShowUserNotice(const QString& text, const QString& cause)
{
    m_trayIcon.ShowMessage(AppTitle(), text, cause);
}

void CMainFrame::WithdrawUserNotice(const QString& cause)
{
    m_trayIcon.WithdrawMessage(cause);
}

// ---- Commands -------------------------------------------------------------

void CMainFrame::RegisterCommands()
{
    CommandRouter& r = *m_router;
    // The hooks are looked up when the command runs, so dialogs installed
    // after the frame was made are found too.
    auto runHook = [this](std::function<void(CMainFrame&)> FrameDialogs::*hook) {
        return [this, hook] {
            if (const auto& run = GetFrameDialogs().*hook)
                run(*this);
        };
    };
    auto updateBusy = [this](CommandUI& ui) { ui.Enable(!m_workers.WallpaperUpdate().IsBusy()); };

    r.On(
        ID_LANGUAGE_ENGLISH, [this] { SetLanguage(kLanguageEnglish); },
        [this](CommandUI& ui) { ui.SetCheck(m_nLanguage == kLanguageEnglish); });
    r.On(
        ID_LANGUAGE_FRENCH, [this] { SetLanguage(kLanguageFrench); },
        [this](CommandUI& ui) { ui.SetCheck(m_nLanguage == kLanguageFrench); });
    r.On(ID_APP_EXIT, [this] { OnAppExit(); });
    r.OnModal(ID_SETTINGS, runHook(&FrameDialogs::runSettings));
    r.OnModal(ID_BACKUP_RESTORE, [this] {
        m_bWallpaperInterfaceActive = true;
        if (const auto& hook = GetFrameDialogs().runBackupRestore)
            hook(*this);
        m_bWallpaperInterfaceActive = false;
    });
    r.On(
        ID_NEXT_WALLPAPER, [this] { m_schedule->OnNextWallpaper(); }, updateBusy);
    r.On(
        ID_PREVIOUS_WALLPAPER, [this] { m_schedule->OnPreviousWallpaper(); },
        [this](CommandUI& ui) {
            // The manager's history is read only while no worker changes it.
            ui.Enable(!m_workers.WallpaperUpdate().IsBusy() &&
                      GetWallpaperUpdateStyle() != WallpaperUpdateStyleCollage &&
                      m_state.Wallpapers().GetHistoryCount() > 0);
        });
    r.OnModal(
        ID_MANAGE_WALLPAPER_THEME_LISTS, [this] { OnManageWallpaperThemeLists(); },
        [this](CommandUI& ui) { ui.Enable(!m_bWallpaperInterfaceActive); });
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
    r.OnModal(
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
        r.On(command, [this, stringId = stringId] { OpenWebLink(stringId); });
    r.On(ID_NEW_WALLPAPERS, [this] { StartNewWallpapersCheck(true); });
    r.On(ID_CHECK_NEW_VERSIONS, [] { RunVersionCheck(false); });
    r.On(ID_HELP_CONTENTS, [this] { HtmlHelp(); });
    for (int id : {ID_HELP_FINDER, ID_HELP, ID_CONTEXT_HELP, ID_DEFAULT_HELP})
        r.On(id, [this] { HtmlHelp(); });
    r.OnModal(ID_APP_ABOUT, runHook(&FrameDialogs::runAbout));
    r.On(ID_SHOW_MAIN_WINDOW, [this] { ShowMainWindow(); });
}

void CMainFrame::SetLanguage(int language)
{
    if (language == kLanguageEnglish) {
        // Also at start in English: Qt's dialogs and dates then speak
        // English whatever the system's language.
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
    // Texts that others keep a copy of are given again in the new language
    // (the screensaver worker reads its message from the manager).
    m_state.Screensavers().SetNoScreensaverMessage(LoadResString(IDS_NO_SCREENSAVER_SELECTED));
    RebuildMenuBar();
    if (m_pActiveView)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_pActiveView)
                    m_pActiveView->OnRelabelTabs();
            },
            Qt::QueuedConnection);
}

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
    OnRefreshPage();
    show();
}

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
    m_exitRequested = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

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
    OpenHelpPage(this, 0);
}

void CMainFrame::OpenWebLink(int stringId)
{
    if (const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener())
        opener->OpenUrl(QUrl(LoadWebLink(stringId)), UrlOrigin::Program);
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

void CMainFrame::OnStartScreensaver()
{
    // Half a second for the menu to close before the screensaver covers the
    // screen; the user-interface thread stays free meanwhile.
    QTimer::singleShot(500, this, [this] { StartScreensaverThread(); });
}

int CMainFrame::OnGetRandom()
{
    return m_random->Next();
}

void CMainFrame::SetRandomGenerator(std::unique_ptr<IRandomSource> generator)
{
    if (generator)
        m_random = std::move(generator);
}

// ---- Close and exit -----------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_exitRequested) {
        event->ignore();
        // Without an icon in a tray (the desktop has none, or it has not
        // come up yet) a hidden window could not be reached again: it goes
        // to the task list instead. (A screenless platform has neither.)
        if (m_trayIcon.IsRemoved() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            showMinimized();
            return;
        }
        hide();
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

void CMainFrame::ExitSequence()
{
    if (m_exited)
        return;
    m_schedule->StopAllTimers();
    if (const auto& hook = GetFrameDialogs().showNewWallpapersDialog)
        hook(*this, false);
    m_trayIcon.RemoveIcon();
    // A change under way is finished and saved when it can be within the
    // bound; the list is saved in any case.
    m_workers.WaitForAllFor(kExitWaitForWorkersMs);
    m_state.Wallpapers().Reset();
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
        if (automatic)
            arguments << QStringLiteral("/autoclose") << QStringLiteral("true");
        StartDetached(CurrentProcessStarter(), JoinPath(installDir, QStringLiteral("Pollmate")), arguments);
    }
    SetLastNewVersionCheckTime(GetCurrentTime());
}

CMainFrame* FindMainFrame(const QWidget* from)
{
    if (from)
        if (auto* frame = qobject_cast<CMainFrame*>(from->window()))
            return frame;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(widget))
            return frame;
    return nullptr;
}
