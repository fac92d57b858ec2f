// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The main window's tabbed view inside the real main frame: the tabs and
// their pages, the page made anew on refresh and dropped when the window
// hides, the tab captions after a language switch, the update messages
// reaching only the Desktop page, and the page kept inside the tab area.
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/pages/PropPageDesktopDialog.h"
#include "app/pages/PropPageScreensaversDialog.h"
#include "app/pages/PropPageWallpapersDialog.h"
#include "tests/app/ui/PagesFixture.h"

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

    // The page of a tab made on its own and shown at its template's size:
    // the layout every other size is derived from.
    std::unique_ptr<ResourceDialog> TemplatePage(int tab)
    {
        std::unique_ptr<ResourceDialog> page;
        if (tab == 0)
            page = std::make_unique<CPropPageDesktopDialog>(m_frame->State());
        else if (tab == 1)
            page = std::make_unique<CPropPageWallpapersDialog>(m_frame->State());
        else
            page =
                std::make_unique<CPropPageScreensaversDialog>(m_frame->State().Screensavers(), nullptr, m_frame.get());
        page->show();
        return page;
    }

    static QList<QWidget*> Controls(const QWidget* page)
    {
        QList<QWidget*> controls;
        for (QObject* child : page->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && ResourceDialog::ControlId(widget) != 0)
                controls.append(widget);
        return controls;
    }

    // The page fills the tab area, and every control keeps the template's
    // layout: each of its edges either stays where the template put it or
    // moved by exactly the page's growth (the edge is anchored to the
    // page's right or bottom), and it lies inside the page.
    void ExpectPageLaidOutFromTemplate()
    {
        const QRect area = m_view->TabControl()->geometry();
        const int tabHeight = m_view->TabControl()->tabRect(0).height();
        QWidget* page = m_view->Page();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->geometry(),
                  QRect(area.left() + 2, area.top() + tabHeight + 4, area.width() - 6, area.height() - tabHeight - 6))
            << "the page does not fill the tab area";
        const std::unique_ptr<ResourceDialog> reference = TemplatePage(m_view->GetCurrentTab());
        const int dx = page->width() - reference->width();
        const int dy = page->height() - reference->height();
        const QList<QWidget*> controls = Controls(page);
        const QList<QWidget*> expected = Controls(reference.get());
        ASSERT_EQ(controls.size(), expected.size());
        for (int i = 0; i < controls.size(); ++i) {
            const QRect got = controls[i]->geometry();
            const QRect want = expected[i]->geometry();
            SCOPED_TRACE("control " + controls[i]->objectName().toStdString());
            const auto oneOf = [](int value, int fixed, int moved) { return value == fixed || value == moved; };
            EXPECT_TRUE(oneOf(got.left(), want.left(), want.left() + dx)) << got.left() << " vs " << want.left();
            EXPECT_TRUE(oneOf(got.right(), want.right(), want.right() + dx)) << got.right() << " vs " << want.right();
            EXPECT_TRUE(oneOf(got.top(), want.top(), want.top() + dy)) << got.top() << " vs " << want.top();
            EXPECT_TRUE(oneOf(got.bottom(), want.bottom(), want.bottom() + dy))
                << got.bottom() << " vs " << want.bottom();
            if (!controls[i]->isHidden()) {
                EXPECT_FALSE(got.isEmpty());
                EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(got));
            }
        }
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
    EXPECT_EQ(m_view->Page()->objectName(), QString::number(IDD_SCREENSAVERS_PAGE));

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
    EXPECT_EQ(page->Item<QPushButton>(IDC_NEXT_WALLPAPER)->text(), QString("Fond d'écran suivant"));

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
    QWidget* next = desktop->Item(IDC_NEXT_WALLPAPER);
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
    EXPECT_TRUE(desktop->Item(IDC_NEXT_WALLPAPER)->isEnabled());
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

TEST_F(OrvelaViewTest, PagesFillTheTabAreaAndKeepTheirLayoutThroughMaximiseTabSwitchAndRestore)
{
    CMainFrame& frame = StartFrame();
    frame.resize(750, 500);
    QTest::qWait(0);
    for (int tab : {0, 1, 2}) {
        SCOPED_TRACE("first shown, tab " + std::to_string(tab));
        ClickTab(tab);
        ExpectPageLaidOutFromTemplate();
    }
    // Each page made while maximised, then brought back to the normal size.
    for (int tab : {0, 1, 2}) {
        SCOPED_TRACE("made maximised, tab " + std::to_string(tab));
        frame.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized(); }, kWaitMs));
        QTest::qWait(0);
        ClickTab((tab + 1) % 3);
        ClickTab(tab);
        ExpectPageLaidOutFromTemplate();
        frame.showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.isMaximized() && frame.width() == 750; }, kWaitMs));
        QTest::qWait(0);
        ExpectPageLaidOutFromTemplate();
    }
}

TEST_F(OrvelaViewTest, AFrameIsDrawnRoundThePage)
{
    StartFrame();
    QTest::qWait(0);
    const QImage view = m_view->grab().toImage();
    const QRect area = m_view->TabControl()->geometry();
    const int y = m_view->Page()->geometry().center().y();
    const QRgb background = view.pixel(area.left() - 3, y);
    // The frame's left and bottom edges lie in the 2-pixel gap between the
    // tab control's edge and the page.
    EXPECT_NE(view.pixel(area.left(), y), background) << "no frame on the left";
    EXPECT_NE(view.pixel(area.center().x(), area.bottom()), background) << "no frame at the bottom";
}

// The selected tab joins the page at its edge and does not paint down into
// it: below the tab row, the frame's inside looks the same under the
// selected tab as where no tab is above it, for every tab in both languages.
TEST_F(OrvelaViewTest, TheSelectedTabPaintsNothingBelowTheTabRow)
{
    CMainFrame& frame = StartFrame();
    for (const int language : {ID_LANGUAGE_ENGLISH, ID_LANGUAGE_FRENCH}) {
        SCOPED_TRACE(language);
        QPointer<QWidget> before = m_view->Page();
        ASSERT_TRUE(frame.Router().Execute(language));
        if (language == ID_LANGUAGE_FRENCH) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !before; }, kWaitMs));
        }
        for (int tab = 0; tab < 3; ++tab) {
            SCOPED_TRACE(tab);
            ClickTab(tab);
            ASSERT_TRUE(m_view->Page());
            // The page's own controls stay out of the comparison.
            m_view->Page()->hide();
            const QImage view = m_view->grab().toImage();
            const QRect frameRect = m_view->PageFrameRect();
            const QRect tabRect = m_view->TabControl()->tabRect(tab).translated(m_view->TabControl()->pos());
            const int clearX = frameRect.right() - 20;
            ASSERT_GT(clearX, tabRect.right());
            for (int y = frameRect.top() + 4; y < frameRect.top() + 30; ++y) {
                ASSERT_EQ(view.pixel(tabRect.center().x(), y), view.pixel(clearX, y))
                    << "row " << y - frameRect.top() << " below the tabs";
            }
            m_view->Page()->show();
        }
    }
}

} // namespace
