// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QUrl>
#include <QWidget>

#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CDesktopInfo;
class CMainFrame;

// The browser inside the new-wallpapers window. This base shows nothing and
// only remembers its address; the program puts a real browser in its place
// with SetWebBrowserFactory (the web engine's, app/webview).
class CWebBrowserCtrl : public QWidget
{
    Q_OBJECT
  public:
    explicit CWebBrowserCtrl(QWidget* parent = nullptr) : QWidget(parent) {}
    // Shows the page at the address.
    virtual void Navigate(const QUrl& url) { m_url = url; }
    // Loads the page shown again.
    virtual void Refresh() { ++m_refreshCount; }
    QUrl LocationUrl() const { return m_url; }
    int RefreshCount() const { return m_refreshCount; }

  protected:
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): the browser windows derived from this one set what
    // they show
    QUrl m_url;
    int m_refreshCount = 0;
    // NOLINTEND(misc-non-private-member-variables-in-classes)
};

// Makes the browser of a new window; empty: the base above.
using WebBrowserFactory = std::function<CWebBrowserCtrl*(QWidget* parent)>;
void SetWebBrowserFactory(WebBrowserFactory factory);

// Makes new windows use the web engine's browser from the module beside the
// program (OrvelaWebView.so), loaded when the first window opens: the web
// engine and its OpenGL never weigh on a program whose window stays shut.
// Without the module the window keeps the empty stand-in.
void InstallWebBrowserModule();

// The new-wallpapers window (template 1005): the maker's new-wallpapers page
// in a browser, a notice that says whether the window opens by itself, Help
// and Close. Modeless, top-level and resizable in height; it deletes itself
// when closed. User-interface thread only.
class CNewWallpapersDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // monitors: the monitor table (the window sizes itself on its Qt screen,
    // whose units follow the scale factor, so it no longer reads the table);
    // language: the frame's language (1 English, 2 French).
    CNewWallpapersDialog(const CDesktopInfo& monitors, int language, int lastClientWallpaperId,
                         QWidget* parent = nullptr);
    ~CNewWallpapersDialog() override;

    // The page's address for a language and the number the user last saw.
    static QUrl PageUrl(int language, int lastClientWallpaperId);

    CWebBrowserCtrl* Browser() const { return m_pBrowser; }
    int LastClientWallpaperId() const { return m_nLastClientWallpaperId; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

  private:
    CPZWndResizer m_resizer;
    int m_nLanguage;
    int m_nLastClientWallpaperId;
    CWebBrowserCtrl* m_pBrowser = nullptr;
};

// The frame's window request (posted by the check): opens the window, or
// reloads it and brings it to the front when it is open.
void OnShowNewWallpapersDialogMessage(CMainFrame& frame);
// show true: as above; false (the program exits): closes the window.
void ShowNewWallpapersDialog(CMainFrame& frame, bool show);
// The window now open, or null.
CNewWallpapersDialog* GetNewWallpapersDialog();
