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

} // namespace
