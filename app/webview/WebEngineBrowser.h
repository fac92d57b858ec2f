// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "app/newwallpapers/NewWallpapersDialog.h"

class QWebEngineView;

// The browser of the new-wallpapers window on the web engine. The maker's
// page may only lead to web pages (http and https): any other address is
// refused, and a link that asks for a new window opens in the user's own
// browser instead, only when the user clicked it (never from the page's
// script alone). The site is asked for the program's language.
class CWebEngineBrowser : public CWebBrowserCtrl
{
    Q_OBJECT
  public:
    explicit CWebEngineBrowser(QWidget* parent = nullptr);

    void Navigate(const QUrl& url) override;
    void Refresh() override;

    QWebEngineView* View() const { return m_pView; }

  private:
    QWebEngineView* m_pView = nullptr;
};

// The module's entry (see InstallWebBrowserModule): a new browser. The web
// engine's sandbox cannot start as root, so it is switched off then (only
// then) before the first browser starts the engine.
extern "C" Q_DECL_EXPORT CWebBrowserCtrl* OrvelaCreateWebBrowser(QWidget* parent);
