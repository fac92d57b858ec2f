// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/webview/WebEngineBrowser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/system/UrlOpener.h"

// Qt's own setter of the context that OpenGL users share (exported by Qt
// GUI; the web engine reads it through QOpenGLContext::globalShareContext).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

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
        if (const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener())
            opener->OpenUrl(url, UrlOrigin::Outside);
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
    // The maker's site answers in the program's language, also after a
    // switch of language while the program runs. (The engine's own pages,
    // such as its error page, take the language in force when it started:
    // the default locale, which follows the program's language.)
    m_pView->page()->profile()->setHttpAcceptLanguage(QLocale().uiLanguages().join(QLatin1Char(',')));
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

CWebBrowserCtrl* OrvelaCreateWebBrowser(QWidget* parent)
{
    static const bool prepared = [] {
        // The process's own /proc entry belongs to its effective user.
        if (QFileInfo(QStringLiteral("/proc/self")).ownerId() == 0 &&
            !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // The web engine draws through an OpenGL context shared with the
        // program's. A program that links the engine gets it made at start;
        // this one loads the engine late, so it is made here, before the
        // engine's first page.
        if (!QOpenGLContext::globalShareContext()) {
            auto* context = new QOpenGLContext(QCoreApplication::instance());
            context->create();
            qt_gl_set_global_share_context(context);
        }
        return true;
    }();
    Q_UNUSED(prepared);
    return new CWebEngineBrowser(parent);
}
