// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPointer>

#include "app/frame/MainView.h"
#include "lib/ui/PZWndResizer.h"
#include "platform/ui/ResourceDialog.h"

class CEngineState;
class CMainFrame;
class QTabBar;

// The main window's client area (template 1003): a tab control with the
// Desktop, Wallpapers and Screensavers tabs and, under it, the page of the
// selected tab. The view holds one page at a time: it makes the page when its
// tab is chosen, drops it when another tab is chosen or the window hides, and
// makes it anew to refresh it, so a page always shows the current state.
// User-interface thread only.
class COrvelaView : public ResourceDialog, public IMainView
{
    Q_OBJECT
  public:
    // state: the monitor table and wallpaper manager it shows and changes.
    explicit COrvelaView(CEngineState& state, QWidget* parent = nullptr);
    ~COrvelaView() override;

    // Once, after the frame's start-up: the tabs, and the Desktop page.
    void OnInitialUpdate();

    // Replaces the current page with a new one for the tab (none for a tab
    // outside 0..2). The tab control's selection is left as it is.
    void ShowPage(int tab);
    // Fits the page into the tab control's display area and shows it.
    void PositionPage();

    QWidget* Page() const { return m_pPage; }
    QTabBar* TabControl() const;

    // What the frame forwards.
    void OnRefreshPage() override;
    void OnRelabelTabs() override;
    void OnDestroyPage() override;
    void OnWallpaperUpdateStarted() override;
    void OnWallpaperUpdateFinished() override;
    int GetCurrentTab() const override { return m_nTab; }

  protected:
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  public:
    // The tab control's display area under the tab row, where the frame
    // round the page is drawn.
    QRect PageFrameRect() const;

  private:
    CEngineState& m_state;
    void OnTcnSelchangeTab(int index);
    void DestroyPage();

    QPointer<QWidget> m_pPage;
    int m_nTab = -1;
    CPZWndResizer m_resizer;
};

// Puts a new view into the frame as its client area and its active view,
// and runs the view's first update. Returns the view (owned by the frame).
COrvelaView* CreateMainView(CMainFrame& frame);
