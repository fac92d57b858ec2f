// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The new-wallpapers check against a local HTTP server, run by the real
// frame on its worker (daily from its timer, with the stored check time, and
// on the user's command), the number it stores, and the window it opens:
// the page's address, the notice, its size, one window at a time, Escape,
// Help and Close.
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameIds.h"
#include "app/newwallpapers/NewWallpapersCheck.h"
#include "app/newwallpapers/NewWallpapersDialog.h"
#include "tests/app/ui/PagesFixture.h"
#include "tests/support/TestHttpServer.h"

namespace {

using namespace pages_test;

std::string CheckDocument(const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<NewWallpapers>" + children + "</NewWallpapers>";
}

class NewWallpapersTest : public PagesTest
{
  protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        m_server = std::make_unique<TestHttpServer>([this](const std::string& target) -> TestHttpServer::Reply {
            if (target == "/_orvela-new-wallpapers/") {
                std::lock_guard<std::mutex> lock(m_mutex);
                return {TestHttpServer::Answer(m_status.c_str(), m_answer)};
            }
            return {TestHttpServer::Answer("404 Not Found", "none")};
        });
        SetDownloadServer(m_server->HostAndPort());
        FrameDialogs dialogs;
        InstallNewWallpapersHooks(dialogs);
        SetFrameDialogs(dialogs);
        ResourceDialog::SetHelpHook([this](int context) { m_helpContexts << context; });
    }

    void TearDown() override
    {
        if (m_frame)
            ShowNewWallpapersDialog(*m_frame, false);
        ResourceDialog::SetHelpHook({});
        PagesTest::TearDown();
        m_server.reset();
    }

    void Answer(const std::string& status, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = status;
        m_answer = body;
    }

    // Runs one check as the frame starts it and lets the frame handle what
    // the worker posted.
    void RunCheck(CMainFrame& frame, bool forced)
    {
        if (forced) {
            EXPECT_TRUE(frame.Router().Execute(ID_NEW_WALLPAPERS));
        } else {
            // The daily check is due: 06:00 has passed and the last check
            // was yesterday.
            WriteProfileInt(Setting::NewWallpapersDialog::DailyCheckTime, 360);
            SetNewWallpapersLastCheckTime(m_clock->Now() - 86400);
            frame.Schedule().OnTimer(IDT_CHECK_NEW_WALLPAPERS);
            EXPECT_EQ(GetNewWallpapersLastCheckTime(), m_clock->Now());
        }
        frame.WaitForAllWorkers();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static QUrlQuery PageQuery()
    {
        CNewWallpapersDialog* window = GetNewWallpapersDialog();
        return window ? QUrlQuery(window->Browser()->LocationUrl()) : QUrlQuery();
    }

    std::unique_ptr<TestHttpServer> m_server;
    std::mutex m_mutex;
    std::string m_status = "200 OK";
    std::string m_answer;
    QList<int> m_helpContexts;
};

TEST_F(NewWallpapersTest, TheCheckStoresTheNewestNumberAndOpensTheWindowWhenDue)
{
    struct Case
    {
        const char* name;
        int stored;
        const char* status;
        const char* children; // nullptr: the server cannot be reached
        bool forced;
        int storedAfter;
        int shownAsLastSeen; // -1: no window
    };
    constexpr Case cases[] = {
        {"a newer number", 120, "200 OK", "<LatestWallpaperID>121</LatestWallpaperID>", false, 121, 120},
        {"the same number", 121, "200 OK", "<LatestWallpaperID>121</LatestWallpaperID>", false, 121, -1},
        {"the same number, asked", 121, "200 OK", "<LatestWallpaperID>121</LatestWallpaperID>", true, 121, 121},
        {"a lower number, asked", 121, "200 OK", "<LatestWallpaperID>90</LatestWallpaperID>", true, 90, 121},
        {"not the first child, the last one counts", 10, "200 OK",
         "<Note>new</Note><LatestWallpaperID>130</LatestWallpaperID><LatestWallpaperID> 131x</LatestWallpaperID>",
         false, 131, 10},
        {"no number in the answer", 10, "200 OK", "<Note>none</Note>", false, 10, -1},
        {"no server", 10, "", nullptr, false, 10, -1},
        // A check that learnt nothing keeps the stored number, so that the
        // next daily check does not announce old wallpapers as new.
        {"no server, asked", 10, "", nullptr, true, 10, 10},
        {"no document, asked", 10, "200 OK", "<?xml version=\"1.0\" <LatestWallpaperID>12</LatestWallpaperID>", true,
         10, 10},
    };
    CMainFrame& frame = StartFrame();
    const QString reachable = m_server->HostAndPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowNewWallpapersDialog(frame, false);
        WriteProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID, c.stored);
        if (c.children) {
            SetDownloadServer(reachable);
            const std::string children(c.children);
            Answer(c.status, children.starts_with("<?xml") ? children : CheckDocument(children));
        } else {
            SetDownloadServer(QStringLiteral("127.0.0.1:1"));
        }
        RunCheck(frame, c.forced);
        EXPECT_EQ(GetProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID), c.storedAfter);
        if (c.shownAsLastSeen < 0) {
            EXPECT_EQ(GetNewWallpapersDialog(), nullptr);
        } else {
            ASSERT_NE(GetNewWallpapersDialog(), nullptr);
            EXPECT_TRUE(GetNewWallpapersDialog()->isVisible());
            EXPECT_EQ(PageQuery().queryItemValue("lastclientwallpaperid"), QString::number(c.shownAsLastSeen));
        }
    }
    SetDownloadServer(reachable);
}

// An answer that is not the check document (an error page, an empty 404, a
// document under an error status) is a failed check: even the New wallpapers
// command keeps the stored number, so the next daily check does not take old
// wallpapers for new ones.
TEST_F(NewWallpapersTest, OnlyAValidAnswerChangesTheStoredNumber)
{
    const std::string html = "<!DOCTYPE html>\r\n<html><head><title>Welcome</title></head>"
                             "<body><p>Our new site</p></body></html>";
    const std::string valid = CheckDocument("<LatestWallpaperID>12</LatestWallpaperID>");
    struct Case
    {
        const char* name;
        const char* status;
        std::string body;
        int storedAfter;
    };
    const Case cases[] = {
        {"an HTML page", "200 OK", html, 10},
        {"an empty 404", "404 Not Found", "", 10},
        {"a 404 page", "404 Not Found", html, 10},
        {"a server error with an empty body", "500 Internal Server Error", "", 10},
        {"a check document under a server error", "500 Internal Server Error", valid, 10},
        {"a document without a number", "200 OK", CheckDocument("<LatestWallpaperID>soon</LatestWallpaperID>"), 10},
        {"the check document", "200 OK", valid, 12},
    };
    CMainFrame& frame = StartFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowNewWallpapersDialog(frame, false);
        WriteProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID, 10);
        Answer(c.status, c.body);
        RunCheck(frame, true);
        EXPECT_EQ(GetProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID), c.storedAfter);
        // The user asked: the window opens all the same, with the number
        // stored before the check.
        ASSERT_NE(GetNewWallpapersDialog(), nullptr);
        EXPECT_EQ(PageQuery().queryItemValue("lastclientwallpaperid"), QStringLiteral("10"));

        // The next daily check finds nothing new after a failed one.
        ShowNewWallpapersDialog(frame, false);
        Answer("200 OK", CheckDocument("<LatestWallpaperID>" + std::to_string(c.storedAfter) + "</LatestWallpaperID>"));
        RunCheck(frame, false);
        EXPECT_EQ(GetNewWallpapersDialog(), nullptr);
    }
}

TEST_F(NewWallpapersTest, TheWindowShowsTheMakersPageForTheUser)
{
    CMainFrame& frame = StartFrame();
    WriteProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID, 7);
    Answer("200 OK", CheckDocument("<LatestWallpaperID>8</LatestWallpaperID>"));
    RunCheck(frame, false);

    QPointer<CNewWallpapersDialog> window = GetNewWallpapersDialog();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "New desktop wallpapers");
    const QUrl url = window->Browser()->LocationUrl();
    EXPECT_EQ(url.scheme(), "http");
    EXPECT_EQ(QString("%1:%2").arg(url.host()).arg(url.port()), m_server->HostAndPort());
    EXPECT_EQ(url.path(), "/_webframes/orvela-new-wallpapers/");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("lang"), "en");
    EXPECT_EQ(query.queryItemValue("lastclientwallpaperid"), "7");
    EXPECT_EQ(query.queryItemValue("os"), "windows");
    EXPECT_TRUE(query.queryItemValue("osversion").contains(QRegularExpression("^\\d+\\.\\d+$")));
    EXPECT_EQ(query.queryItemValue("appversion"), "1.00");
    EXPECT_EQ(window->Item<QLabel>(IDC_NOTICE)->text(),
              QString("This dialog is set to be shown automatically when there are new wallpapers. To change this "
                      "option to manual, go to the Settings dialog (application menu Tools | Settings)."));
    // Nine tenths of the work area of its screen high, in the screen's own
    // units (the monitor table's device pixels differ at a scale factor).
    EXPECT_EQ(window->height(), int(window->screen()->availableGeometry().height() * 0.9));
    const int width = window->width();

    // A second request reloads the page of the same window.
    RunCheck(frame, true);
    EXPECT_EQ(GetNewWallpapersDialog(), window.data());
    EXPECT_EQ(window->Browser()->RefreshCount(), 1);
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += qobject_cast<CNewWallpapersDialog*>(top) ? 1 : 0;
    EXPECT_EQ(windows, 1);

    // Escape stays with the page; F1 and Help open the window's help; the
    // width stays as made.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window && window->isVisible());
    QTest::keyClick(window, Qt::Key_F1);
    QTest::mouseClick(window->Item<QPushButton>(IDC_HELP_BUTTON), Qt::LeftButton);
    EXPECT_EQ(m_helpContexts, (QList<int>{IDD_NEW_WALLPAPERS, IDD_NEW_WALLPAPERS}));
    window->resize(width + 200, 900);
    EXPECT_EQ(window->width(), width);

    // Close ends the window, which frees itself.
    QTest::mouseClick(window->Item<QPushButton>(IDOK), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, kWaitMs));
    EXPECT_EQ(GetNewWallpapersDialog(), nullptr);
}

TEST_F(NewWallpapersTest, TheWindowFollowsTheLanguageAndTheAutomaticCheckSetting)
{
    WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, 0);
    CMainFrame& frame = StartFrame();
    ASSERT_TRUE(frame.Router().Execute(ID_LANGUAGE_FRENCH));
    Answer("200 OK", CheckDocument("<LatestWallpaperID>3</LatestWallpaperID>"));
    RunCheck(frame, true);
    CNewWallpapersDialog* window = GetNewWallpapersDialog();
    ASSERT_TRUE(window);
    EXPECT_EQ(PageQuery().queryItemValue("lang"), "fr");
    EXPECT_EQ(window->windowTitle(), QString("Nouveaux fonds d'écran"));
    EXPECT_TRUE(window->Item<QLabel>(IDC_NOTICE)
                    ->text()
                    .startsWith(QString("Cette fenêtre est réglée pour s'afficher manuellement")));

    // The program's exit closes the window.
    QPointer<CNewWallpapersDialog> open = window;
    ShowNewWallpapersDialog(frame, false);
    EXPECT_FALSE(open);
    EXPECT_EQ(GetNewWallpapersDialog(), nullptr);
}

TEST(NewWallpapersCheckDocument, TheNewestNumberIsReadFromTheDocumentElementsChildren)
{
    struct Case
    {
        const char* text;
        bool parses;
        int number; // -1: left as it was
    };
    constexpr Case cases[] = {
        {"<A><LatestWallpaperID>42</LatestWallpaperID></A>", true, 42},
        {"<A><LatestWallpaperID>+17 new</LatestWallpaperID></A>", true, 17},
        {"<A><LatestWallpaperID>-3</LatestWallpaperID></A>", true, -3},
        // Without a number the document tells nothing.
        {"<A><LatestWallpaperID>none</LatestWallpaperID></A>", false, -1},
        {"<A><LatestWallpaperID></LatestWallpaperID></A>", false, -1},
        {"<A><LatestWallpaperID>7</LatestWallpaperID><LatestWallpaperID>x</LatestWallpaperID></A>", false, -1},
        {"<A><latestwallpaperid>5</latestwallpaperid></A>", false, -1},
        {"<A><B><LatestWallpaperID>5</LatestWallpaperID></B></A>", false, -1},
        {"<A></A>", false, -1},
        {"", false, -1},
        {"<html><body><h1>Welcome</h1></body></html>", false, -1},
        {"<?xml version=\"1.0\"?><A><LatestWallpaperID>6</LatestWallpaperID></A>", true, 6},
        {"<?xml version=\"1.0\" <A><LatestWallpaperID>6</LatestWallpaperID></A>", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int number = -1;
        EXPECT_EQ(ParseLatestWallpaperID(number, QString::fromLatin1(c.text)), c.parses);
        EXPECT_EQ(number, c.number);
    }
}

} // namespace
