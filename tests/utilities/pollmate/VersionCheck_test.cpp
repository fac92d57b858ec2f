// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The version check apart from its dialog: the command-line splitter, the
// parameters, the request it sends and the answers it reads.
#include <gtest/gtest.h>

#include "lib/TokenizeCommandLine.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpServer.h"
#include "utilities/pollmate/VersionCheck.h"

namespace {

QStringList Tokens(const QString& text)
{
    QStringList tokens;
    TokenizeCommandLine(text, tokens);
    return tokens;
}

TEST(TokenizeCommandLine, SplitsAsTheUtilitiesExpect)
{
    const struct
    {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"/name Orvela", {"/name", "Orvela"}},
        {"/name \"Orvela Free\" /lang french", {"/name", "Orvela Free", "/lang", "french"}},
        {"a  b", {"a", "", "b"}}, // two blanks give an empty token
        {"a b ", {"a", "b"}},     // a blank at the end gives none
        {" a", {"", "a"}},        // a blank at the start ends an empty token
        {"\"a b", {"a b"}},       // an open quote keeps the rest of the line
        {"\"a b\"", {"a b"}},     // a closing quote at the end keeps the last token
        {"x\"y z\"w", {"xy zw"}}, // quotes inside a token vanish
        {"\"\"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(QString::fromUtf8(c.text)), c.tokens);
    }
}

const char* const kMainProgramLine =
    "/lang english /name Orvela /appversion 1.00 /appversionbeta 7 /releasedate 2015/11/10 "
    "/checkurl orvela/free/ /homepageurl http://www.kestrune.example/desktop-applications/orvela/";

TEST(VersionCheckParameters, TheMainProgramsLineFillsEveryField)
{
    const auto params = ParseVersionCheckParameters(Tokens(kMainProgramLine));
    ASSERT_TRUE(params);
    EXPECT_EQ(params->appLanguage(), AppLanguageEnglish);
    EXPECT_EQ(params->name, "Orvela");
    EXPECT_EQ(params->appVersion, "1.00");
    EXPECT_EQ(params->appVersionBeta, "7");
    EXPECT_EQ(params->releaseDate, "2015/11/10");
    EXPECT_EQ(params->checkUrl, "orvela/free/");
    EXPECT_EQ(params->homePageUrl, "http://www.kestrune.example/desktop-applications/orvela/");
    EXPECT_FALSE(params->autoClose);

    const auto withAutoClose = ParseVersionCheckParameters(Tokens(QString(kMainProgramLine) + " /autoclose true"));
    ASSERT_TRUE(withAutoClose);
    EXPECT_TRUE(withAutoClose->autoClose);
}

TEST(VersionCheckParameters, CountKeysAndValuesFollowTheOldRules)
{
    // Thirteen tokens are too few; any fourteen pass.
    EXPECT_FALSE(ParseVersionCheckParameters(Tokens("a b c d e f g h i j k l m")));
    EXPECT_TRUE(ParseVersionCheckParameters(Tokens("a b c d e f g h i j k l m n")));

    const QString filler = " x x x x x x x x x x x";
    // A value equal to a key is taken as that key too.
    auto p = ParseVersionCheckParameters(Tokens("/name /lang french" + filler));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "/lang");
    EXPECT_EQ(p->appLanguage(), AppLanguageFrench);
    // Two blanks: the key gets an empty value, the real value is looked at as a key.
    p = ParseVersionCheckParameters(Tokens("/name  Orvela" + filler));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "");
    // Keys without regard to case, trimmed; the value as it is; the last one wins.
    p = ParseVersionCheckParameters(Tokens("/NAME first /Name second /LANG FRENCH" + filler));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "second");
    EXPECT_EQ(p->appLanguage(), AppLanguageFrench);
    // Only the exact word "true" closes automatically.
    p = ParseVersionCheckParameters(Tokens("/autoclose True" + filler + " x x"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->autoClose);
    // No /lang: English.
    p = ParseVersionCheckParameters(Tokens("a b c d e f g h i j k l m n"));
    EXPECT_EQ(p->appLanguage(), AppLanguageEnglish);
}

TEST(VersionCheckRequest, OrdinaryValuesStayByteForByteAndOthersAreEncoded)
{
    const auto params = ParseVersionCheckParameters(Tokens(kMainProgramLine));
    ASSERT_TRUE(params);
    EXPECT_EQ(BuildVersionCheckUrl("download.kestrune.example", *params, AppLanguageEnglish),
              "http://download.kestrune.example/_productversions/orvela/free/"
              "?language=en&version=1.00&betaversion=7&releasedate=2015/11/10");
    EXPECT_EQ(BuildVersionCheckUrl("h", *params, AppLanguageFrench).section('?', 1, 1).left(11), "language=fr");

    VersionCheckParameters hostile;
    hostile.appVersion = "1.0&admin=1#x";
    hostile.appVersionBeta = "b\u00e9ta 2";
    hostile.checkUrl = "orvela/free/?q=";
    const QString url = BuildVersionCheckUrl("h", hostile, AppLanguageEnglish);
    EXPECT_EQ(url, "http://h/_productversions/orvela/free/%3Fq%3D?language=en&version=1.0%26admin%3D1%23x"
                   "&betaversion=b%C3%A9ta%202&releasedate=");
}

TEST(VersionCheckAnswer, LastOccurrenceWinsAndReleaseDateDecides)
{
    ProductVersionReply reply;
    EXPECT_TRUE(ParseProductVersions("<?xml version=\"1.0\"?>\r\n<Versions>\r\n"
                                     "\t<Product>\r\n\t\t<Edition>Free</Edition>\r\n"
                                     "\t\t<AppVersion>1.10</AppVersion>\r\n\t\t<AppVersionBeta>0</AppVersionBeta>\r\n"
                                     "\t\t<ReleaseDate>2016/01/02</ReleaseDate>\r\n"
                                     "\t\t<DownloadURL>http://d/first</DownloadURL>\r\n\t</Product>\r\n"
                                     "\t<Product>\r\n\t\t<AppVersion>1.20</AppVersion>\r\n"
                                     "\t\t<ReleaseDate>2016/03/04</ReleaseDate>\r\n"
                                     "\t\t<HomePageURL>http://h/</HomePageURL>\r\n\t\t<appversion>9</appversion>\r\n"
                                     "\t</Product>\r\n</Versions>\r\n",
                                     reply));
    EXPECT_EQ(reply.AppVersion, "1.20");
    EXPECT_EQ(reply.ReleaseDate, "2016/03/04");
    EXPECT_EQ(reply.DownloadURL, "http://d/first"); // the second product has none
    EXPECT_EQ(reply.HomePageURL, "http://h/");
    EXPECT_EQ(reply.Edition, "Free");

    for (const char* invalid : {"", "not xml at all", "<html><body>Error</body></html>",
                                "<Versions><Product><ReleaseDate></ReleaseDate></Product></Versions>",
                                "<versions><Product><ReleaseDate>2016</ReleaseDate></Product></versions>"}) {
        SCOPED_TRACE(invalid);
        ProductVersionReply r;
        EXPECT_FALSE(ParseProductVersions(invalid, r));
    }
}

TEST(VersionCheckAnswer, StateFromReleaseDatesAndVersionsShownWithBeta)
{
    const struct
    {
        bool succeeded;
        const char* answer;
        const char* current;
        VersionCheckState state;
    } cases[] = {
        {true, "2016/01/01", "2015/11/10", VersionCheckNewerFound},
        {true, "2015/11/10", "2015/11/10", VersionCheckUpToDate},
        {true, "2015/11/09", "2015/11/10", VersionCheckUpToDate},
        {true, "2015/11/10a", "2015/11/10A", VersionCheckUpToDate}, // compared without regard to case
        {false, "2016/01/01", "2015/11/10", VersionCheckFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ProductVersionReply reply;
        reply.ReleaseDate = c.answer;
        EXPECT_EQ(DecideVersionCheckState(c.succeeded, reply, c.current), c.state);
    }
    EXPECT_EQ(FormatVersionWithBeta("1.00", "7"), "1.00 (beta 7)");
    EXPECT_EQ(FormatVersionWithBeta("1.00", "0"), "1.00");
    EXPECT_EQ(FormatVersionWithBeta("1.00", ""), "1.00");
}

const std::string kNewerAnswer = "<Versions><Product><AppVersion>2.00</AppVersion>"
                                 "<ReleaseDate>2017/05/06</ReleaseDate></Product></Versions>";

TEST(VersionCheckDownload, AsksTheServerAndReadsItsAnswer)
{
    TestHttpServer server([](const std::string& target) -> TestHttpServer::Reply {
        if (target.rfind("/_productversions/orvela/free/", 0) == 0)
            return {TestHttpServer::Answer("200 OK", kNewerAnswer)};
        if (target == "/missing-with-body")
            return {TestHttpServer::Answer("404 Not Found", kNewerAnswer)};
        if (target == "/huge")
            return {TestHttpServer::Answer("200 OK", kNewerAnswer + std::string(1048576, ' '))};
        if (target == "/latin1")
            return {TestHttpServer::Answer("200 OK", "<Versions><Product><AppVersion>\xe9t\xe9</AppVersion>"
                                                     "<ReleaseDate>2017/05/06</ReleaseDate></Product></Versions>")};
        return {TestHttpServer::Answer("404 Not Found", "no")};
    });
    const auto params = ParseVersionCheckParameters(Tokens(kMainProgramLine));
    const QString url = BuildVersionCheckUrl(server.HostAndPort(), *params, AppLanguageEnglish);

    ProductVersionReply reply;
    ASSERT_TRUE(DownloadProductVersions(url, reply));
    EXPECT_EQ(reply.AppVersion, "2.00");
    const std::string request = server.Requests().at(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET /_productversions/orvela/free/?language=en&version=1.00&betaversion=7&releasedate=2015/11/10 "
              "HTTP/1.1");
    EXPECT_NE(request.find("\r\nUser-Agent: Pollmate\r\n"), std::string::npos);

    // An error page that still holds a valid answer counts, as the download reads any body.
    ProductVersionReply fromErrorPage;
    EXPECT_TRUE(DownloadProductVersions(server.Url("/missing-with-body"), fromErrorPage));
    // Over 1 MiB, a plain error page and a closed port fail.
    ProductVersionReply r;
    EXPECT_FALSE(DownloadProductVersions(server.Url("/huge"), r));
    EXPECT_FALSE(DownloadProductVersions(server.Url("/other"), r));
    EXPECT_FALSE(DownloadProductVersions("http://127.0.0.1:1/x", r));
    // The answer is 8-bit text in the Windows code page when it is not UTF-8.
    ProductVersionReply latin1;
    ASSERT_TRUE(DownloadProductVersions(server.Url("/latin1"), latin1));
    EXPECT_EQ(latin1.AppVersion, QString::fromUtf8("\u00e9t\u00e9"));
}

} // namespace
