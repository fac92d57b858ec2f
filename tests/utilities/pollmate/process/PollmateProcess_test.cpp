// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The Pollmate program run as the main program runs it, against a download
// server of the test's own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include "engine/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestWait.h"

namespace {

QStringList MainProgramArguments(const QString& language)
{
    return {"/lang",           language,
            "/name",           "Orvela",
            "/appversion",     "1.00",
            "/appversionbeta", "7",
            "/releasedate",    "2015/11/10",
            "/checkurl",       "orvela/free/",
            "/homepageurl",    "http://www.kestrune.example/desktop-applications/orvela/"};
}

int RunPollmate(const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess pollmate;
    pollmate.start(QStringLiteral(ORVELA_INSTALL_TREE "/Pollmate"), arguments);
    if (!pollmate.waitForFinished(timeoutMs)) {
        pollmate.kill();
        pollmate.waitForFinished();
        return -1;
    }
    return pollmate.exitCode();
}

TEST(PollmateProgram, TooFewParametersAreRefused)
{
    TestEnv env;
    QStringList thirteen = MainProgramArguments("english");
    thirteen.removeLast();
    EXPECT_EQ(RunPollmate(thirteen), 0);
    EXPECT_EQ(env.MessageBoxLines(), QStringList({"Pollmate|error|ERROR: Wrong parameters."}));
}

TEST(PollmateProgram, AnUpToDateAnswerClosesTheDialogByItself)
{
    TestEnv env;
    TestHttpServer server([](const std::string&) -> TestHttpServer::Reply {
        return {TestHttpServer::Answer("200 OK", "<Versions><Product><ReleaseDate>2015/11/10</ReleaseDate>"
                                                 "</Product></Versions>")};
    });
    SetDownloadServer(server.HostAndPort());

    for (const char* language : {"english", "FRENCH"}) {
        SCOPED_TRACE(language);
        QStringList arguments = MainProgramArguments(language);
        arguments << "/autoclose"
                  << "true";
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(RunPollmate(arguments), 0);
        // The countdown shows 6 down to 0, a second each, before closing.
        EXPECT_GE(timer.elapsed(), 6000);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find(" HTTP/")),
              "GET /_productversions/orvela/free/?language=en&version=1.00&betaversion=7&releasedate=2015/11/10");
    EXPECT_EQ(requests[1].substr(0, requests[1].find(" HTTP/")),
              "GET /_productversions/orvela/free/?language=fr&version=1.00&betaversion=7&releasedate=2015/11/10");
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

// The server sends a byte every 300 ms and never ends, so its stall limit
// never comes: at its deadline (shortened here) the program gives the
// download up and closes the connection, and stays to show its answer.
TEST(PollmateProgram, AServerThatTricklesWithoutEndIsGivenUpAtTheDeadline)
{
    TestEnv env;
    env.Set("ORVELA_HTTP_DEADLINE_MS", "2000");
    TestHttpServer server([](const std::string&) -> TestHttpServer::Reply {
        return {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<Versions>", false, {}, 300, true};
    });
    SetDownloadServer(server.HostAndPort());

    QStringList arguments = MainProgramArguments("english");
    arguments << "/autoclose"
              << "true";
    QProcess pollmate;
    pollmate.start(QStringLiteral(ORVELA_INSTALL_TREE "/Pollmate"), arguments);
    ASSERT_TRUE(pollmate.waitForStarted(20000));
    // Well past the deadline, but bounded: without one the download goes on
    // for as long as the server trickles.
    const bool givenUp = WaitUntil([&] { return server.ConnectionsGivenUp() > 0; }, 20000);
    const bool running = pollmate.state() == QProcess::Running;
    pollmate.kill();
    pollmate.waitForFinished();
    EXPECT_TRUE(givenUp) << "Pollmate was still downloading after 20 s";
    EXPECT_TRUE(running) << "Pollmate ended instead of showing its answer";
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

} // namespace
