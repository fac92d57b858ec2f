// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/newwallpapers/NewWallpapersDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPointer>
#include <QScreen>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameIds.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/FormatString.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ResImages.h"

namespace {

WebBrowserFactory& BrowserFactory()
{
    static WebBrowserFactory factory;
    return factory;
}

// The one window of the program (the frame's pointer to it).
QPointer<CNewWallpapersDialog>& TheWindow()
{
    static QPointer<CNewWallpapersDialog> window;
    return window;
}

} // namespace

void SetWebBrowserFactory(WebBrowserFactory factory)
{
    BrowserFactory() = std::move(factory);
}

void InstallWebBrowserModule()
{
    SetWebBrowserFactory([](QWidget* parent) -> CWebBrowserCtrl* {
        using Create = CWebBrowserCtrl* (*)(QWidget*);
        // Loaded once and kept: the web engine cannot be unloaded.
        static const Create create = []() -> Create {
            QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/OrvelaWebView"));
            if (!module.load()) {
                qWarning("The web browser module cannot be loaded: %s", qPrintable(module.errorString()));
                return nullptr;
            }
            return reinterpret_cast<Create>(module.resolve("OrvelaCreateWebBrowser"));
        }();
        return create ? create(parent) : nullptr;
    });
}

CNewWallpapersDialog::CNewWallpapersDialog(const CDesktopInfo& /*monitors*/, int language, int lastClientWallpaperId,
                                           QWidget* parent)
    : ResourceDialog(IDD_NEW_WALLPAPERS, parent), m_nLanguage(language), m_nLastClientWallpaperId(lastClientWallpaperId)
{
    SetHelpButton(IDC_HELP_BUTTON);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Escape belongs to the page in the browser; it never closes the window.
    SetEscapeIsCancel(false);
    SetEnterIsOk(false);
    CWebBrowserCtrl* browser = BrowserFactory() ? BrowserFactory()(this) : nullptr;
    if (!browser)
        browser = new CWebBrowserCtrl(this);
    m_pBrowser = SubclassItem(IDC_BROWSER, browser);
}

CNewWallpapersDialog::~CNewWallpapersDialog()
{
    if (TheWindow() == this)
        TheWindow() = nullptr;
}

QUrl CNewWallpapersDialog::PageUrl(int language, int lastClientWallpaperId)
{
    QString address = QStringLiteral("http://") + GetDownloadServer() +
                      QStringLiteral("/_webframes/orvela-new-wallpapers/") + QStringLiteral("?");
    if (language == kLanguageEnglish)
        address += QStringLiteral("lang=en");
    else if (language == kLanguageFrench)
        address += QStringLiteral("lang=fr");
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    address += FormatString(QStringLiteral("&lastclientwallpaperid=%d"), lastClientWallpaperId);
    address += QStringLiteral("&os=windows");
    address += FormatString(QStringLiteral("&osversion=%d.%d"), std::max(0, os.majorVersion()),
                            std::max(0, os.minorVersion()));
    address += FormatString(QStringLiteral("&appversion=%s"), GetAppVersion());
    return QUrl(address);
}

bool CNewWallpapersDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    setWindowIcon(LoadIconResource(IDR_MAINFRAME));

    const QSize initial = size();
    m_resizer.Init(this);
    m_resizer.AddControl(IDC_BROWSER, kResizeFixed, kResizeBottomRight);
    m_resizer.AddControl(IDC_NOTICE, kResizeBottom, kResizeBottomRight);
    m_resizer.AddControl(IDC_HELP_BUTTON, kResizeBottomRight, kResizeBottomRight);
    m_resizer.AddControl(IDOK, kResizeBottomRight, kResizeBottomRight);

    const int notice = GetProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers) == 1 ? IDS_NOTICE_AUTOMATIC
                                                                                               : IDS_NOTICE_MANUAL;
    if (auto* label = Item<QLabel>(IDC_NOTICE))
        label->setText(LoadResString(notice));

    // Nine tenths of the work area of the screen it opens on high, as wide
    // as made, centred on that screen. Qt's screens are measured in the
    // units the window is sized in, whatever the scale factor, where the
    // monitor table holds device pixels (twice as many at a scale of 2).
    // Without a screen the window keeps its size.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    int width = initial.width();
    int height = initial.height();
    if (!area.isEmpty()) {
        height = int(double(area.height()) * 0.9);
        width = std::min(width, area.width());
    }
    // The window never grows wider than made nor lower than made, and never
    // past its screen, so that Help and Close stay on it.
    setMinimumSize(std::min(initial.width(), std::max(1, width)), std::min(initial.height(), std::max(1, height)));
    setMaximumSize(initial.width(), area.isEmpty() ? QWIDGETSIZE_MAX : area.height());
    resize(std::max(1, width), std::max(1, height));
    if (!area.isEmpty())
        move(area.center() - QPoint(this->width() / 2, this->height() / 2));

    m_pBrowser->Navigate(PageUrl(m_nLanguage, m_nLastClientWallpaperId));
    return true;
}

void CNewWallpapersDialog::OnOK()
{
    // Close and the window's close button both end the window, which frees
    // itself.
    hide();
    deleteLater();
}

void CNewWallpapersDialog::OnCancel()
{
    OnOK();
}

void OnShowNewWallpapersDialogMessage(CMainFrame& frame)
{
    // A check that ended as the user chose Exit shows nothing.
    if (frame.IsExitRequested())
        return;
    ShowNewWallpapersDialog(frame, true);
}

void ShowNewWallpapersDialog(CMainFrame& frame, bool show)
{
    QPointer<CNewWallpapersDialog>& window = TheWindow();
    if (!show) {
        if (window)
            delete window.data();
        window = nullptr;
        return;
    }
    if (window) {
        window->Browser()->Refresh();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // A top-level window without owner.
    window = new CNewWallpapersDialog(frame.State().Monitors(), frame.Language(), frame.PreviousLatestWallpaperId(),
                                      nullptr);
    window->show();
}

CNewWallpapersDialog* GetNewWallpapersDialog()
{
    return TheWindow();
}
