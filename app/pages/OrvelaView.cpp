// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/pages/OrvelaView.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QRegion>
#include <QTabBar>

#include "OrvelaResourceIds.h"
#include "app/frame/MainFrame.h"
#include "app/pages/PropPageDesktopDialog.h"
#include "app/pages/PropPageScreensaversDialog.h"
#include "app/pages/PropPageWallpapersDialog.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/resources/Resources.h"

COrvelaView::COrvelaView(CEngineState& state, QWidget* parent) : ResourceDialog(IDD_ORVELA_VIEW, parent), m_state(state)
{
    setWindowFlags(Qt::Widget);
    // The view fills the frame's client area, whatever its size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setObjectName(QStringLiteral("COrvelaView"));
    if (QTabBar* tabs = TabControl()) {
        tabs->setExpanding(false);
        tabs->setDrawBase(true);
        connect(tabs, &QTabBar::currentChanged, this, &COrvelaView::OnTcnSelchangeTab);
    }
}

COrvelaView::~COrvelaView()
{
    DestroyPage();
}

QTabBar* COrvelaView::TabControl() const
{
    return Item<QTabBar>(IDC_TAB);
}

void COrvelaView::OnInitialUpdate()
{
    QTabBar* tabs = TabControl();
    {
        const QSignalBlocker block(tabs);
        tabs->addTab(LoadResString(IDS_TAB_DESKTOP));
        tabs->addTab(LoadResString(IDS_TAB_WALLPAPERS));
        tabs->addTab(LoadResString(IDS_TAB_SCREENSAVERS));
        tabs->setCurrentIndex(0);
    }
    m_resizer.Init(this);
    m_resizer.AddControl(IDC_TAB, kResizeFixed, kResizeBottomRight);
    ShowPage(0);
    PositionPage();
}

void COrvelaView::DestroyPage()
{
    if (m_pPage) {
        QWidget* page = m_pPage;
        m_pPage = nullptr;
        page->hide();
        delete page;
    }
}

void COrvelaView::ShowPage(int tab)
{
    DestroyPage();
    m_nTab = tab;
    QWidget* page = nullptr;
    switch (tab) {
    case 0:
        page = new CPropPageDesktopDialog(m_state, this);
        break;
    case 1:
        page = new CPropPageWallpapersDialog(m_state, this);
        break;
    case 2:
        page = new CPropPageScreensaversDialog(m_state.Screensavers(), this, FindMainFrame(this));
        break;
    default:
        break;
    }
    if (!page)
        return;
    // A page is a child of the view, never a window of its own.
    if (page->parentWidget() != this)
        page->setParent(this);
    if (page->isWindow())
        page->setWindowFlags(Qt::Widget);
    // The page's own resizer records its controls when the page first shows:
    // that must happen at the template's size, or every later layout is
    // computed from a start that never was. Only then does the page take
    // the tab area's size, whatever it is (a fixed-size template included).
    page->show();
    page->setMinimumSize(0, 0);
    page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pPage = page;
    PositionPage();
}

void COrvelaView::PositionPage()
{
    QTabBar* tabs = TabControl();
    const int tabHeight = tabs->count() > 0 ? tabs->tabRect(0).height() : 0;
    // The tab bar spans the whole tab control, but the style paints the
    // selected tab's background down to a tab's height below its row (it
    // counts on a bar as tall as its tabs): only the tab row shows, the
    // frame round the page is the view's own.
    if (tabHeight > 0)
        tabs->setMask(QRegion(0, 0, tabs->width(), tabHeight));
    if (!m_pPage)
        return;
    const QRect area = tabs->geometry();
    m_pPage->setGeometry(area.left() + 2, area.top() + tabHeight + 4, area.width() - 6, area.height() - tabHeight - 6);
    m_pPage->show();
    update();
}

QRect COrvelaView::PageFrameRect() const
{
    const QTabBar* tabs = TabControl();
    if (!tabs || tabs->count() == 0)
        return {};
    const int tabHeight = tabs->tabRect(0).height();
    const QRect area = tabs->geometry();
    return QRect(area.left(), area.top() + tabHeight, area.width(), area.height() - tabHeight);
}

void COrvelaView::paintEvent(QPaintEvent* event)
{
    ResourceDialog::paintEvent(event);
    // The frame of the tab control's display area, round the page.
    const QRect frame = PageFrameRect();
    if (frame.isEmpty())
        return;
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = frame;
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = QSize(TabControl()->tabRect(TabControl()->count() - 1).right() + 1, 0);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void COrvelaView::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    m_resizer.OnSize(width(), height());
    PositionPage();
}

void COrvelaView::OnTcnSelchangeTab(int index)
{
    ShowPage(index);
}

void COrvelaView::OnRelabelTabs()
{
    QTabBar* tabs = TabControl();
    const int ids[] = {IDS_TAB_DESKTOP, IDS_TAB_WALLPAPERS, IDS_TAB_SCREENSAVERS};
    for (int i = 0; i < 3 && i < tabs->count(); ++i)
        tabs->setTabText(i, LoadResString(ids[i]));
    ShowPage(m_nTab);
}

void COrvelaView::OnRefreshPage()
{
    ShowPage(m_nTab);
}

void COrvelaView::OnDestroyPage()
{
    DestroyPage();
}

void COrvelaView::OnWallpaperUpdateStarted()
{
    if (m_nTab == 0)
        if (auto* page = qobject_cast<CPropPageDesktopDialog*>(m_pPage.data()))
            page->OnWallpaperUpdateStarted();
}

void COrvelaView::OnWallpaperUpdateFinished()
{
    if (m_nTab == 0)
        if (auto* page = qobject_cast<CPropPageDesktopDialog*>(m_pPage.data()))
            page->OnWallpaperUpdateFinished();
}

COrvelaView* CreateMainView(CMainFrame& frame)
{
    auto* view = new COrvelaView(frame.State(), &frame);
    frame.setCentralWidget(view);
    frame.SetActiveView(view);
    view->OnInitialUpdate();
    return view;
}
