// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The main window's tabbed view inside the real main frame: the tabs and
// their pages, the page made anew on refresh and dropped when the window
// hides, the tab captions after a language switch, the update messages
// reaching only the Desktop page, and the page kept inside the tab area.
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "PagesFixture.h"
#include "app/DesktopPage.h"
#include "app/FrameIds.h"
#include "app/WallpapersPage.h"

namespace {

using namespace pages_test;

class OrvelaViewTest : public PagesTest
{
  protected:
    QStringList TabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < m_view->TabControl()->count(); ++i)
            texts << m_view->TabControl()->tabText(i);
        return texts;
    }

    void ClickTab(int index)
    {
        QTabBar* tabs = m_view->TabControl();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
};

TEST_F(OrvelaViewTest, EachTabShowsItsOwnPageMadeAnewWhenChosen)
{
    StartFrame();
    EXPECT_EQ(TabTexts(), (QStringList{"Desktop", "Wallpapers", "Screensavers"}));
    EXPECT_EQ(m_view->GetCurrentTab(), 0);
    EXPECT_TRUE(qobject_cast<CPropPageDesktopDialog*>(m_view->Page()));

    ClickTab(1);
    EXPECT_EQ(m_view->GetCurrentTab(), 1);
    QPointer<QWidget> wallpapers = m_view->Page();
    EXPECT_TRUE(qobject_cast<CPropPageWallpapersDialog*>(wallpapers.data()));
    EXPECT_TRUE(wallpapers->isVisible());
    EXPECT_FALSE(wallpapers->isWindow());

    // The tab already chosen keeps its page.
    ClickTab(1);
    EXPECT_EQ(m_view->Page(), wallpapers.data());

    ClickTab(2);
    EXPECT_FALSE(wallpapers) << "the page of the tab left is gone";
    EXPECT_EQ(m_view->GetCurrentTab(), 2);
    ASSERT_TRUE(m_view->Page());
    EXPECT_EQ(m_view->Page()->objectName(), "1011");

    ClickTab(0);
    EXPECT_TRUE(qobject_cast<CPropPageDesktopDialog*>(m_view->Page()));
}

TEST_F(OrvelaViewTest, HidingTheWindowDropsThePageAndShowingItMakesTheSameOneAnew)
{
    CMainFrame& frame = StartFrame();
    ClickTab(1);
    QPointer<QWidget> before = m_view->Page();

    frame.close(); // only hides the window
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before; }, kWaitMs));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(m_view->Page(), nullptr);
    EXPECT_EQ(m_view->GetCurrentTab(), 1);

    EXPECT_TRUE(frame.Router().Execute(ID_SHOW_MAIN_WINDOW));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->Page() != nullptr; }, kWaitMs));
    EXPECT_TRUE(qobject_cast<CPropPageWallpapersDialog*>(m_view->Page()));
    EXPECT_EQ(m_view->TabControl()->currentIndex(), 1);

    // A refresh from the frame makes a new page of the same tab.
    QPointer<QWidget> shown = m_view->Page();
    frame.OnRefreshPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown; }, kWaitMs));
    EXPECT_TRUE(qobject_cast<CPropPageWallpapersDialog*>(m_view->Page()));
}

TEST_F(OrvelaViewTest, ALanguageSwitchRelabelsTheTabsAndRemakesThePage)
{
    CMainFrame& frame = StartFrame();
    QPointer<QWidget> before = m_view->Page();
    ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before; }, kWaitMs));
    EXPECT_EQ(TabTexts(), (QStringList{"Bureau", "Fonds d'écran", "Écrans de veille"}));
    auto* page = qobject_cast<CPropPageDesktopDialog*>(m_view->Page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Item<QPushButton>(CPropPageDesktopDialog::IDC_NEXT_WALLPAPER)->text(),
              QString("Fond d'écran suivant"));

    before = m_view->Page();
    ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_ENGLISH));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before; }, kWaitMs));
    EXPECT_EQ(TabTexts(), (QStringList{"Desktop", "Wallpapers", "Screensavers"}));
    EXPECT_EQ(m_view->GetCurrentTab(), 0);
}

TEST_F(OrvelaViewTest, UpdateMessagesReachOnlyTheDesktopPage)
{
    StartFrame();
    auto* desktop = qobject_cast<CPropPageDesktopDialog*>(m_view->Page());
    ASSERT_TRUE(desktop);
    QWidget* next = desktop->Item(CPropPageDesktopDialog::IDC_NEXT_WALLPAPER);
    m_view->OnWallpaperUpdateStarted();
    EXPECT_FALSE(next->isEnabled());
    m_view->OnWallpaperUpdateFinished();
    EXPECT_TRUE(next->isEnabled());

    // Elsewhere they are dropped, and the Desktop page made later starts
    // with its button usable.
    m_view->ShowPage(1);
    m_view->OnWallpaperUpdateStarted();
    m_view->OnWallpaperUpdateFinished();
    m_view->OnDestroyPage();
    m_view->OnWallpaperUpdateStarted();
    m_view->ShowPage(0);
    desktop = qobject_cast<CPropPageDesktopDialog*>(m_view->Page());
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->Item(CPropPageDesktopDialog::IDC_NEXT_WALLPAPER)->isEnabled());
}

TEST_F(OrvelaViewTest, ThePageStaysInsideTheTabAreaAsTheWindowResizes)
{
    CMainFrame& frame = StartFrame();
    QTest::qWait(0);
    const QRect start = m_view->TabControl()->geometry();
    const QSize startView = m_view->size();
    for (const QSize size : {QSize(900, 600), QSize(1200, 800), QSize(800, 560)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        frame.resize(size);
        QTest::qWait(0);
        const QRect area = m_view->TabControl()->geometry();
        const int tabHeight = m_view->TabControl()->tabRect(0).height();
        const QRect page = m_view->Page()->geometry();
        EXPECT_EQ(page.left(), area.left() + 2);
        EXPECT_EQ(page.top(), area.top() + tabHeight + 4);
        EXPECT_EQ(page.right() + 1, area.right() + 1 - 4);
        EXPECT_EQ(page.bottom() + 1, area.bottom() + 1 - 2);
        // The tab control keeps its top-left corner and its margins to the
        // view's right and bottom edges.
        EXPECT_EQ(area.topLeft(), start.topLeft());
        EXPECT_EQ(m_view->width() - area.width(), startView.width() - start.width());
        EXPECT_EQ(m_view->height() - area.height(), startView.height() - start.height());
    }
}

} // namespace
