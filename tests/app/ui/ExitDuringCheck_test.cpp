// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Exit while a new-wallpapers check waits on a slow server: the program ends
// promptly whatever the server does, and the check shows nothing afterwards.
#include <QElapsedTimer>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/newwallpapers/NewWallpapersCheck.h"
#include "app/newwallpapers/NewWallpapersDialog.h"
#include "tests/app/ui/PagesFixture.h"
#include "tests/support/TestHttpServer.h"

namespace {

using namespace pages_test;

constexpr const char* kCheckPath = "/_orvela-new-wallpapers/";

class ExitDuringCheckTest : public PagesTest
{
  protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        FrameDialogs dialogs;
        InstallNewWallpapersHooks(dialogs);
        SetFrameDialogs(dialogs);
    }

    void TearDown() override
    {
        if (m_frame)
            ShowNewWallpapersDialog(*m_frame, false);
        PagesTest::TearDown();
        m_server.reset();
    }

    std::unique_ptr<TestHttpServer> m_server;
};

TEST_F(ExitDuringCheckTest, ExitEndsPromptlyWhileTheCheckWaitsOnASlowServerAndShowsNothingAfter)
{
    const std::string document =
        "<?xml version=\"1.0\"?><NewWallpapers><LatestWallpaperID>99</LatestWallpaperID></NewWallpapers>";
    struct Case
    {
        const char* name;
        TestHttpServer::Reply reply;
    };
    // Left alone, either check would hold the program for about half a
    // minute (the stall time-out, or the whole trickle).
    const Case cases[] = {
        {"a server that accepts and never answers", {"", true}},
        {"a server that trickles a byte every two seconds",
         {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(document.size()) + "\r\n\r\n", false,
          [&] {
              std::vector<std::string> bytes;
              for (char c : document)
                  bytes.emplace_back(1, c);
              return bytes;
          }(),
          2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server = std::make_unique<TestHttpServer>([&c](const std::string& target) -> TestHttpServer::Reply {
            if (target == kCheckPath)
                return c.reply;
            return {TestHttpServer::Answer("404 Not Found", "none")};
        });
        SetDownloadServer(m_server->HostAndPort());
        WriteProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID, 5);

        CMainFrame& frame = StartFrame();
        bool exited = false;
        QObject::connect(&frame, &CMainFrame::exitFinished, [&] { exited = true; });
        ASSERT_TRUE(frame.Router().Execute(ID_NEW_WALLPAPERS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_server->Requests().empty(); }, kWaitMs));

        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(frame.Router().Execute(ID_APP_EXIT));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exited; }, 20000));
        EXPECT_LT(clock.elapsed(), 8000) << "Exit waited for the download";
        EXPECT_FALSE(frame.IsNewWallpapersCheckRunning());

        // Whatever the worker posted before it ended opens no window, and the
        // number is not stored.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCoreApplication::processEvents();
        EXPECT_EQ(GetNewWallpapersDialog(), nullptr);
        EXPECT_EQ(GetProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID), 5);

        m_frame.reset();
        m_engineState.Wallpapers().Reset();
        m_server.reset();
    }
}

} // namespace
