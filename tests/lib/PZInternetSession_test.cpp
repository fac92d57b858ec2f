// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Downloads through the session: what OpenURL and ReadAll give for each kind
// of answer (the network is a fake here; the real client has its own tests).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>

#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpServer.h"

#include "lib/PZInternetSession.h"
#include "tests/mock/FakeHttpClient.h"

namespace {

// Checks what a session reports for whole, failed, oversized and cancelled downloads. Tests on
// this fixture install a fake client before each test and take it out afterwards, so the URL alone
// picks the answer; the last test runs real HTTP against a local server instead. In both, opening
// and reading are judged apart: OpenURL can succeed while ReadAll gives -1, because the failure
// lies in the body.
class FakeNetwork : public ::testing::Test
{
  protected:
    void SetUp() override { SetHttpClient(m_fake); }
    void TearDown() override { SetHttpClient(nullptr); }

    std::shared_ptr<FakeHttpClient> m_fake = std::make_shared<FakeHttpClient>();
};

// A status of 200 with an error stands for a transfer that failed after its headers came; a status
// of 0 means that no answer arrived at all.
HttpResult Broken(int status, HttpError error)
{
    HttpResult result;
    result.status = status;
    result.error = error;
    result.message = "broken";
    return result;
}

} // namespace

TEST_F(FakeNetwork, AnswersOfEveryKind)
{
    m_fake->SetAnswer("http://h/ok", 200, "<Versions/>");
    m_fake->SetAnswer("http://h/empty", 200, QByteArray());
    m_fake->SetAnswer("http://h/404", 404, "not here");
    // The limit is 1024 * 1024 = 1048576 bytes: a body of exactly that size is read, and one byte
    // more gives -1.
    m_fake->SetAnswer("http://h/exact", 200, QByteArray(1048576, 'a'));
    m_fake->SetAnswer("http://h/over", 200, QByteArray(1048577, 'a'));
    m_fake->SetAnswer("http://h/too-large", Broken(200, HttpError::BodyTooLarge));
    m_fake->SetAnswer("http://h/broken", Broken(200, HttpError::Transfer));
    m_fake->SetAnswer("http://h/timeout", Broken(0, HttpError::TimedOut));

    struct Case
    {
        const char* url;
        bool opens;
        qint64 length;
    };
    // A 404 opens like any other answer, and its 8 bytes "not here" can be read. The last URL has
    // no answer set, so it fails to open.
    const Case cases[] = {
        {"http://h/ok", true, 11},         {"http://h/empty", true, 0},     {"http://h/404", true, 8},
        {"http://h/exact", true, 1048576}, {"http://h/over", true, -1},     {"http://h/too-large", true, -1},
        {"http://h/broken", true, -1},     {"http://h/timeout", false, -1}, {"http://h/unknown", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CPZInternetSession session;
        ASSERT_EQ(session.OpenURL(c.url), c.opens);
        QByteArray body("stale");
        EXPECT_EQ(session.ReadAll(body), c.length);
        // A failed read must also empty the buffer: for -1 the expected size is max(-1, 0) = 0, so
        // "stale" may not survive.
        EXPECT_EQ(body.size(), std::max<qint64>(c.length, 0));
        session.Close();
        EXPECT_EQ(session.ReadAll(body), -1); // nothing open after Close
    }
}

TEST_F(FakeNetwork, RequestCarriesTheProgramNameTheCapAndTheCancelFlag)
{
    m_fake->SetAnswer("http://h/ok", 200, "x");
    std::atomic<bool> cancel{false};
    CPZInternetSession session;
    session.SetCancelFlag(&cancel);
    session.SetTimeouts(1000, 2000);
    ASSERT_TRUE(session.OpenURL("http://h/ok"));
    const QList<HttpRequest> requests = m_fake->Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].userAgent, QCoreApplication::applicationName());
    EXPECT_EQ(requests[0].maxBodyBytes, 1048576);
    // Compares addresses: the request must point to the caller's own flag, or setting it later
    // would have no effect.
    EXPECT_EQ(requests[0].cancel, &cancel);
    EXPECT_EQ(requests[0].connectTimeoutMs, 1000);
    EXPECT_EQ(requests[0].stallTimeoutMs, 2000);
}

TEST(PZInternetSessionOverHttp, ReadsDocumentsFromALocalServer)
{
    TestEnv env;
    // Proxy settings from the surroundings could send the requests elsewhere than to the local
    // server, so both spellings are emptied.
    env.Set("http_proxy", QString());
    env.Set("HTTP_PROXY", QString());
    env.Set("all_proxy", QString());
    env.Set("ALL_PROXY", QString());
    TestHttpServer server([](const std::string& target) -> TestHttpServer::Reply {
        if (target == "/versions")
            return {TestHttpServer::Answer("200 OK", "<Versions></Versions>")};
        if (target == "/missing")
            return {TestHttpServer::Answer("404 Not Found", "gone")};
        if (target == "/exact")
            return {TestHttpServer::Answer("200 OK", std::string(1048576, 'v'))};
        if (target == "/over")
            return {TestHttpServer::Answer("200 OK", std::string(1048577, 'v'))};
        // Promises 50 bytes but sends 4, so the headers are good and the body ends early.
        if (target == "/broken")
            return {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\nConnection: close\r\n\r\npart"};
        return {std::string(), true}; // never answers
    });
    struct Case
    {
        const char* target;
        bool opens;
        qint64 length;
        int status;
    };
    constexpr Case cases[] = {
        {"/versions", true, 21, 200}, {"/missing", true, 4, 404}, {"/exact", true, 1048576, 200},
        {"/over", true, -1, 200},     {"/broken", true, -1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CPZInternetSession session;
        ASSERT_EQ(session.OpenURL(server.Url(c.target)), c.opens);
        EXPECT_EQ(session.GetStatusCode(), c.status);
        QByteArray body;
        EXPECT_EQ(session.ReadAll(body), c.length);
        session.Close();
    }

    // A silent server: the caller's cancel flag ends the wait.
    std::atomic<bool> cancel{false};
    CPZInternetSession session;
    session.SetCancelFlag(&cancel);
    // Cancelled once the server has the request: the wait for its answer is
    // under way.
    const size_t before = server.Requests().size();
    std::thread canceller([&] {
        // The deadline bounds the wait: if no request arrives within 20 seconds the flag is set
        // anyway, so the thread ends and join() returns.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server.Requests().size() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel = true;
    });
    // A failure here must not return early, since destroying a thread that was not joined ends the
    // program; hence EXPECT and not ASSERT before the join.
    EXPECT_FALSE(session.OpenURL(server.Url("/silent")));
    canceller.join();
    ASSERT_TRUE(session.GetLastResult().has_value());
    EXPECT_EQ(session.GetLastResult()->error, HttpError::Cancelled);
}
