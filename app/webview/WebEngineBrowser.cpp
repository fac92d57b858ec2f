// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/webview/WebEngineBrowser.h"

#include <QFileInfo>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/system/UrlOpener.h"

namespace {

bool IsWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A page that a link asked to open in a new window: its address goes to the
// user's browser, and the page itself goes away.
class CHandOffPage : public QWebEnginePage
{
  public:
    explicit CHandOffPage(QObject* parent) : QWebEnginePage(parent) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (const std::shared_ptr<IUrlOpener> opener = currentUrlOpener())
            opener->openUrl(url, UrlOrigin::Outside);
        deleteLater();
        return false;
    }
};

// The maker's page: only web pages open inside the window, and a new window
// (the user's browser) only from the user's own click: the page's script
// cannot open one by itself, on load or later.
class CNewWallpapersPage : public QWebEnginePage
{
  public:
    explicit CNewWallpapersPage(QObject* parent) : QWebEnginePage(parent)
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return IsWebPage(url); }
    QWebEnginePage* createWindow(WebWindowType) override { return new CHandOffPage(this); }
};

} // namespace

CWebEngineBrowser::CWebEngineBrowser(QWidget* parent) : CWebBrowserCtrl(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pView = new QWebEngineView(this);
    m_pView->setPage(new CNewWallpapersPage(m_pView));
    layout->addWidget(m_pView);
}

void CWebEngineBrowser::Navigate(const QUrl& url)
{
    CWebBrowserCtrl::Navigate(url);
    m_pView->load(url);
}

void CWebEngineBrowser::Refresh()
{
    CWebBrowserCtrl::Refresh();
    m_pView->reload();
}

void InstallWebEngineBrowser()
{
    SetWebBrowserFactory([](QWidget* parent) { return new CWebEngineBrowser(parent); });
}

void PrepareWebEngineEnvironment()
{
    // The process's own /proc entry belongs to its effective user.
    if (QFileInfo(QStringLiteral("/proc/self")).ownerId() == 0 &&
        !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
