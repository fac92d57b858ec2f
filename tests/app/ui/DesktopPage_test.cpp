// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The Desktop page in the real main frame: the monitor preview of the
// wallpaper bitmap the desktop shows, on two monitors whose virtual desktop
// starts left of and above the primary one; the status line when the
// desktop shows another wallpaper; the Next wallpaper button through a real
// update on the wallpaper worker.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/controls/MonitorsViewCtrl.h"
#include "app/pages/PropPageDesktopDialog.h"
#include "engine/settings/ProductFolders.h"
#include "tests/app/ui/PagesFixture.h"

namespace {

using namespace pages_test;

constexpr QRgb kDarkGrey = 0xFF404040;
constexpr QRgb kFrameGrey = 0xFF808080;
constexpr QRgb kBlack = 0xFF000000;

class DesktopPageTest : public PagesTest
{
  protected:
    CPropPageDesktopDialog* Page() const { return qobject_cast<CPropPageDesktopDialog*>(m_view->Page()); }

    static void SetDesktopWallpaperValue(const QString& path)
    {
        RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, QStringLiteral("Wallpaper"), path);
    }

    // The last wallpaper written, as the program finds it at start: the
    // left monitor's part red above magenta, above the primary monitor
    // yellow (no monitor shows it), the primary monitor's part green above
    // blue.
    static void WriteLastWallpaper()
    {
        QImage canvas(100, 50, QImage::Format_RGB888);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                QRgb color = y < 15 ? qRgb(255, 0, 0) : qRgb(255, 0, 255);
                if (x >= 40)
                    color = y < 10 ? qRgb(255, 255, 0) : y < 30 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
                canvas.setPixel(x, y, color);
            }
        }
        QDir().mkpath(GetDataFolder());
        ASSERT_TRUE(canvas.save(GetDesktopWallpaperBmpPath(), "BMP"));
    }

    // The picture's pixel at a point of the virtual desktop (canvas
    // coordinates, 0..100 x 0..50).
    static QRgb PixelAtCanvasPoint(const CMonitorsViewCtrl& preview, double x, double y)
    {
        const EdgeRect& desk = preview.DesktopRect();
        const int px = desk.left + int(x * desk.Width() / 100.0);
        const int py = desk.top + int(y * desk.Height() / 50.0);
        return preview.RenderedImage().pixel(px, py);
    }
};

TEST_F(DesktopPageTest, ThePreviewShowsEachMonitorsPartOfTheWallpaper)
{
    WriteLastWallpaper();
    SetDesktopWallpaperValue(GetDesktopWallpaperBmpPath());
    StartFrame();
    CPropPageDesktopDialog* page = Page();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->Item(IDC_STATUS_TEXT)->isEnabled());
    EXPECT_EQ(page->Item<QLabel>(IDC_STATUS_TEXT)->text(), QString());

    for (const QSize size : {QSize(900, 600), QSize(1100, 760)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        m_frame->resize(size);
        QTest::qWait(0);
        const CMonitorsViewCtrl& preview = *page->Preview();
        // The picture fills the area the page gives it.
        const QWidget* frame = page->Item(IDC_MONITORS_AREA);
        EXPECT_EQ(preview.RenderedImage().size(), frame->size());
        EXPECT_EQ(preview.geometry(), frame->geometry());

        // The 2:1 desktop, as large as fits 8 pixels inside, centred.
        const EdgeRect& area = preview.LayoutArea();
        const EdgeRect& desk = preview.DesktopRect();
        EXPECT_EQ(area.left, 8);
        EXPECT_EQ(area.right, frame->width() - 8);
        EXPECT_TRUE(desk.Height() == area.Height() || desk.Width() == area.Width());
        EXPECT_NEAR(double(desk.Width()) / desk.Height(), 2.0, 0.05);
        EXPECT_EQ(desk.left - area.left, (area.Width() - desk.Width()) / 2);
        EXPECT_EQ(desk.top - area.top, (area.Height() - desk.Height()) / 2);

        // Monitors placed from the desktop's top-left corner (-40, -10).
        const float s = float(desk.Height()) / 50.0f;
        auto r = [s](int v) { return int(std::lround(float(v) * s)); };
        ASSERT_EQ(preview.ScaledMonitors().size(), 2);
        EXPECT_EQ(preview.ScaledMonitors()[0], (EdgeRect{0, 0, r(40), r(30)}));
        EXPECT_EQ(preview.ScaledMonitors()[1], (EdgeRect{r(40), r(10), r(100), r(50)}));

        struct Point
        {
            double x, y;
            QRgb color;
            const char* what;
        };
        const Point points[] = {
            {20, 7, qRgb(255, 0, 0), "left monitor, upper part"},
            {20, 22, qRgb(255, 0, 255), "left monitor, lower part"},
            {70, 20, qRgb(0, 255, 0), "primary monitor, upper part"},
            {70, 40, qRgb(0, 0, 255), "primary monitor, lower part"},
            {20, 42, kDarkGrey, "below the left monitor"},
            {70, 4, kDarkGrey, "above the primary monitor"},
        };
        for (const Point& p : points) {
            SCOPED_TRACE(p.what);
            EXPECT_EQ(PixelAtCanvasPoint(preview, p.x, p.y), p.color);
        }
        // Grey frames on the monitors' outer columns; dark grey outside
        // the desktop.
        EXPECT_EQ(preview.RenderedImage().pixel(desk.left, desk.top + r(15)), kFrameGrey);
        EXPECT_EQ(preview.RenderedImage().pixel(desk.left + r(100) - 1, desk.top + r(30)), kFrameGrey);
        EXPECT_EQ(preview.RenderedImage().pixel(2, 2), kDarkGrey);
    }
}

// No monitor at (0, 0) (the laptop panel switched off): the canvas starts
// at the screen's origin, and the preview shows the part of it that the
// monitor shows, not the empty part left of it.
TEST_F(DesktopPageTest, AMonitorAwayFromTheOriginShowsItsOwnPart)
{
    m_monitors->SetMonitors({FakeMonitorSource::Monitor(60, 0, 40, 50, true, "RIGHT")});
    m_engineState.RebuildMonitors();
    ASSERT_EQ(m_engineState.Monitors().GetVirtualSize(), QSize(100, 50));
    WriteLastWallpaper();
    SetDesktopWallpaperValue(GetDesktopWallpaperBmpPath());
    StartFrame();
    CPropPageDesktopDialog* page = Page();
    ASSERT_TRUE(page);
    m_frame->resize(900, 600);
    QTest::qWait(0);
    const CMonitorsViewCtrl& preview = *page->Preview();
    const float s = float(preview.DesktopRect().Height()) / 50.0f;
    auto r = [s](int v) { return int(std::lround(float(v) * s)); };
    ASSERT_EQ(preview.ScaledMonitors().size(), 1);
    EXPECT_EQ(preview.ScaledMonitors()[0], (EdgeRect{r(60), 0, r(100), r(50)}));
    EXPECT_EQ(PixelAtCanvasPoint(preview, 80, 20), qRgb(0, 255, 0));
    EXPECT_EQ(PixelAtCanvasPoint(preview, 80, 40), qRgb(0, 0, 255));
    EXPECT_EQ(PixelAtCanvasPoint(preview, 30, 20), kDarkGrey);
}

TEST_F(DesktopPageTest, AnotherWallpaperOnTheDesktopShowsBlackMonitorsAndSaysSo)
{
    WriteLastWallpaper();
    const QString other = m_env.WriteFile("elsewhere/beach.bmp", "BM");
    SetDesktopWallpaperValue(other);
    StartFrame();
    CPropPageDesktopDialog* page = Page();
    ASSERT_TRUE(page);
    QWidget* status = page->Item(IDC_STATUS_TEXT);
    EXPECT_TRUE(status->isEnabled());
    EXPECT_EQ(qobject_cast<QLabel*>(status)->text(),
              QString("The desktop wallpaper is not managed by Orvela. The preview window cannot be updated with the "
                      "desktop wallpaper."));
    EXPECT_EQ(PixelAtCanvasPoint(*page->Preview(), 20, 15), kBlack);
    EXPECT_EQ(PixelAtCanvasPoint(*page->Preview(), 55, 30), kBlack);
    EXPECT_EQ(PixelAtCanvasPoint(*page->Preview(), 20, 42), kDarkGrey);
    EXPECT_TRUE(page->Item(IDC_NEXT_WALLPAPER)->isEnabled());
}

TEST_F(DesktopPageTest, NextWallpaperWaitsForTheUpdateAndThePreviewShowsItsResult)
{
    MakeList(QStringLiteral("Orvela"), {MakeImage("plum.png", qRgb(200, 30, 90))});
    CMainFrame& frame = StartFrame();
    CPropPageDesktopDialog* page = Page();
    ASSERT_TRUE(page);
    auto* next = page->Item<QPushButton>(IDC_NEXT_WALLPAPER);
    auto* status = page->Item<QLabel>(IDC_STATUS_TEXT);
    EXPECT_TRUE(status->text().startsWith("The desktop wallpaper is not managed by Orvela.")) << "before";

    // What the user sees of the button while the worker composes.
    QList<bool> enabledDuringUpdate;
    QObject::connect(&frame, &CMainFrame::wallpaperUpdateStarted, page,
                     [&] { enabledDuringUpdate << next->isEnabled(); });
    QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
    QTest::mouseClick(next, Qt::LeftButton);
    // The click only asks the frame; the worker announces itself later.
    EXPECT_TRUE(next->isEnabled());
    ASSERT_TRUE(completed.wait(kWaitMs));

    EXPECT_EQ(enabledDuringUpdate, QList<bool>{false});
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(m_setter->Calls().size(), 1);
    // The desktop shows our bitmap now: both monitors show the image, and
    // the page no longer says the wallpaper is not managed.
    EXPECT_FALSE(status->isEnabled());
    EXPECT_EQ(status->text(), QString());
    EXPECT_EQ(PixelAtCanvasPoint(*page->Preview(), 20, 15), qRgb(200, 30, 90));
    EXPECT_EQ(PixelAtCanvasPoint(*page->Preview(), 70, 30), qRgb(200, 30, 90));
    EXPECT_EQ(PixelAtCanvasPoint(*page->Preview(), 20, 42), kDarkGrey);
}

TEST_F(DesktopPageTest, ChosenWhileAnUpdateRunsThePageLeavesTheCanvasToTheWorker)
{
    MakeList(QStringLiteral("Orvela"), {MakeImage("plum.png", qRgb(200, 30, 90))});
    WriteLastWallpaper();
    SetDesktopWallpaperValue(GetDesktopWallpaperBmpPath());
    CMainFrame& frame = StartFrame();
    QTabBar* tabs = m_view->TabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());

    // The user comes back to the Desktop tab while the worker composes.
    QList<QRgb> leftMonitorDuringUpdate;
    QList<bool> nextEnabledDuringUpdate;
    QObject::connect(&frame, &CMainFrame::wallpaperUpdateStarted, m_view, [&] {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        if (CPropPageDesktopDialog* page = Page()) {
            leftMonitorDuringUpdate << PixelAtCanvasPoint(*page->Preview(), 20, 7);
            nextEnabledDuringUpdate << page->Item(IDC_NEXT_WALLPAPER)->isEnabled();
        }
    });
    QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
    ASSERT_TRUE(frame.Router().Execute(ID_NEXT_WALLPAPER));
    ASSERT_TRUE(completed.wait(kWaitMs));

    // Without the canvas while the worker owns it; the frame refuses a
    // second update meanwhile, so the button stays usable.
    EXPECT_EQ(leftMonitorDuringUpdate, QList<QRgb>{kBlack});
    EXPECT_EQ(nextEnabledDuringUpdate, QList<bool>{true});
    ASSERT_TRUE(Page());
    EXPECT_EQ(PixelAtCanvasPoint(*Page()->Preview(), 20, 7), qRgb(200, 30, 90));
}

} // namespace
