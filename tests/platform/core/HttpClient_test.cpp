// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The HTTP download against a small server on 127.0.0.1 that the test runs
// itself: plain answers, redirects, the 1 MiB cap, error pages, servers that
// stop talking, and a download abandoned by its caller.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <QTest>

#include "platform/core/HttpClient.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace {

// The routes of the test's own server on 127.0.0.1.
TestHttpServer::Reply Route(const std::string& path)
{
    using Server = TestHttpServer;
    // Paths are compared whole, so "/redirect" does not catch "/redirect-loop" and the order of
    // these checks does not matter.
    if (path == "/ok")
        return {Server::Answer("200 OK", "hello")};
    if (path == "/redirect")
        return {Server::Answer("302 Found", "moved", "Location: /ok\r\n")};
    // Points at itself, so only the client's own limit on redirects ends the chain.
    if (path == "/redirect-loop")
        return {Server::Answer("302 Found", "", "Location: /redirect-loop\r\n")};
    // The client must check the scheme of a redirect target too, not just that of the first
    // address.
    if (path == "/redirect-file")
        return {Server::Answer("302 Found", "", "Location: file:///etc/passwd\r\n")};
    // Exactly 1024 * 1024 bytes, which must still pass; the next route adds one byte and must
    // fail.
    if (path == "/exact")
        return {Server::Answer("200 OK", std::string(1048576, 'a'))};
    if (path == "/over")
        return {Server::Answer("200 OK", std::string(1048577, 'a'))};
    // Gives no length up front, so the cap has to be applied to the bytes as they come in.
    if (path == "/over-unannounced")
        return {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(1048577, 'a')};
    if (path == "/empty")
        return {Server::Answer("200 OK", "")};
    if (path == "/missing")
        return {Server::Answer("404 Not Found", "no such page")};
    // The body is 9 bytes of the promised 100, and then the connection ends.
    if (path == "/broken")
        return {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part"};
    if (path == "/stall")
        return {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nfirst bytes", true};
    // Five bytes 400 ms apart take twice the 1000 ms stall limit its test sets, so a client that
    // applied that limit to the whole transfer would fail there.
    if (path == "/trickle")
        return {
            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n", false, {"s", "l", "o", "w", "!"}, 400};
    if (path == "/silent")
        return {"", true};
    // At one byte every 300 ms, the promised 100000 bytes would take 30000 s, over eight hours, so
    // the body cannot be completed within a test.
    if (path == "/endless")
        return {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n", false, {}, 300, true};
    // A mistyped path in a test therefore shows up as a status of 400 instead of hanging.
    return {Server::Answer("400 Bad Request", "")};
}

// Each test gets a fresh fixture object and with it its own server, so the requests and counts it
// reads are not mixed with those of other tests.
class Http : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A proxy from the machine's environment must not see the local server.
        m_env.Set("http_proxy", QString());
        m_env.Set("HTTP_PROXY", QString());
        m_env.Set("all_proxy", QString());
        m_env.Set("ALL_PROXY", QString());
        m_env.Set("no_proxy", "127.0.0.1,localhost");
    }

    // Goes straight to CurlHttpClient, past any client set with SetHttpClient(). The default stall
    // limit of 30 s stays out of the way of tests about other things; the timeout tests pass 1000.
    HttpResult Get(const char* path, int stallMs = 30000, const std::atomic<bool>* cancel = nullptr)
    {
        HttpRequest request;
        request.url = m_server.Url(path);
        request.userAgent = "Pollmate";
        request.connectTimeoutMs = 5000;
        request.stallTimeoutMs = stallMs;
        request.cancel = cancel;
        return CurlHttpClient().Get(request);
    }

    TestEnv m_env;
    TestHttpServer m_server{Route};
};

} // namespace

TEST_F(Http, CompleteAnswersOfAnyStatusCarryTheirBody)
{
    struct Case
    {
        const char* path;
        int status;
        qsizetype size;
        const char* body;
    };
    // The /redirect row expects the status and body of the target, /ok, not those of the 302
    // itself. A null body, as for /exact, means that only the size is compared.
    constexpr Case cases[] = {
        {"/ok", 200, 5, "hello"},
        {"/redirect", 200, 5, "hello"},
        {"/empty", 200, 0, ""},
        {"/missing", 404, 12, "no such page"},
        {"/exact", 200, 1048576, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResult result = Get(c.path);
        EXPECT_TRUE(result.Complete()) << result.message.toStdString();
        EXPECT_EQ(result.error, HttpError::None);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body.size(), c.size);
        if (c.body) {
            EXPECT_EQ(result.body, c.body);
        }
    }
}

TEST_F(Http, RequestNamesTheProgramAndRefusesCaches)
{
    ASSERT_TRUE(Get("/ok").Complete());
    // back() needs a non-empty list, which is why a completed request is asserted first.
    const std::string request = m_server.Requests().back();
    EXPECT_NE(request.find("GET /ok HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(request.find("User-Agent: Pollmate\r\n"), std::string::npos);
    EXPECT_NE(request.find("Cache-Control: no-cache\r\n"), std::string::npos);
    EXPECT_NE(request.find("Pragma: no-cache\r\n"), std::string::npos);
}

TEST_F(Http, FailuresAreNamed)
{
    struct Case
    {
        const char* path;
        HttpError error;
    };
    constexpr Case cases[] = {
        {"/over", HttpError::BodyTooLarge},
        {"/over-unannounced", HttpError::BodyTooLarge},
        {"/redirect-loop", HttpError::TooManyRedirects},
        {"/redirect-file", HttpError::BadUrl},
        {"/broken", HttpError::Transfer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResult result = Get(c.path);
        EXPECT_EQ(result.error, c.error) << result.message.toStdString();
        EXPECT_FALSE(result.Complete());
        // A failed download gives no partial body, even where bytes had arrived before the
        // failure, as with /broken.
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_FALSE(result.message.isEmpty());
    }
}

TEST_F(Http, OnlyHttpAndHttpsAddressesAreFetched)
{
    // The list mixes foreign schemes, text that is no address, and an http address without a host;
    // all must give the same error.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url", "", "http://"}) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        EXPECT_EQ(CurlHttpClient().Get(request).error, HttpError::BadUrl);
    }
}

TEST_F(Http, AClosedPortCannotConnect)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Asserted because without a bound port the number used below would mean nothing.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe); // nothing listens there now
    HttpRequest request;
    request.url = QString("http://127.0.0.1:%1/").arg(ntohs(address.sin_port));
    const HttpResult result = CurlHttpClient().Get(request);
    EXPECT_EQ(result.error, HttpError::CouldNotConnect);
    EXPECT_EQ(result.status, 0);
}

TEST_F(Http, AServerThatStopsSendingTimesOut)
{
    // /stall stops after the head and 11 bytes of body, /silent sends nothing at all. The silence
    // must be noticed in both phases.
    for (const char* path : {"/stall", "/silent"}) {
        SCOPED_TRACE(path);
        const HttpResult result = Get(path, 1000);
        EXPECT_EQ(result.error, HttpError::TimedOut) << result.message.toStdString();
        EXPECT_TRUE(result.body.isEmpty());
    }
}

TEST_F(Http, ASlowServerThatKeepsSendingIsWaitedFor)
{
    const HttpResult result = Get("/trickle", 1000); // 2 s in all, never 1 s without a byte
    EXPECT_TRUE(result.Complete()) << result.message.toStdString();
    EXPECT_EQ(result.body, "slow!");
}

// A server that sends a byte every 300 ms, never reaching the stall limit
// and never ending: the request ends at its deadline, wherever that is set.
TEST_F(Http, AServerThatTricklesWithoutEndIsGivenUpAtTheDeadline)
{
    // Names the place where a case sets its deadline; the expected outcome is the same for all
    // three.
    enum class Where
    {
        Request,
        Setter,
        Environment,
    };
    const struct
    {
        const char* name;
        Where where;
    } cases[] = {
        {"the request's own", Where::Request},
        {"the program's, set in the code", Where::Setter},
        {"the program's, from the environment", Where::Environment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.url = m_server.Url("/endless");
        // Longer than the 300 ms between bytes, so the stall check stays quiet and TimedOut has to
        // come from the 1500 ms deadline.
        request.stallTimeoutMs = 1000;
        if (c.where == Where::Request)
            request.deadlineMs = 1500;
        if (c.where == Where::Setter)
            SetHttpDeadlineMs(1500);
        TestEnv env;
        if (c.where == Where::Environment)
            env.Set("ORVELA_HTTP_DEADLINE_MS", "1500");
        // Without a deadline the download would go on for as long as the
        // server trickles: the test gives it up after 20 s.
        std::atomic<bool> giveUp{false};
        request.cancel = &giveUp;
        std::atomic<bool> ended{false};
        // Checks every 10 ms whether the download has ended, so a normal run does not wait out the
        // 20 s. If the time does run out, the request is cancelled and the TimedOut check fails,
        // instead of the test hanging.
        std::thread watchdog([&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ended && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            giveUp = true;
        });
        // The server is shared by the three cases, so the count is compared with its value before
        // this request, not with zero.
        const int givenUpBefore = m_server.ConnectionsGivenUp();
        const HttpResult result = CurlHttpClient().Get(request);
        // Set before the join, which would otherwise last until the watchdog's limit.
        ended = true;
        watchdog.join();
        // The setter's value holds for the whole program; it is reset so that the environment case
        // that follows is not timed by it.
        SetHttpDeadlineMs(0);
        EXPECT_EQ(result.error, HttpError::TimedOut) << result.message.toStdString();
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_FALSE(result.Complete());
        // The connection is closed, not left to the server.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_server.ConnectionsGivenUp() > givenUpBefore; }, 10000));
    }
}

TEST_F(Http, ACancelledDownloadIsAbandoned)
{
    std::atomic<bool> cancel{false};
    // Cancelled once the server has the request: the wait for its answer is
    // under way.
    const size_t before = m_server.Requests().size();
    std::thread canceller([&] {
        // The limit makes this thread cancel even if the request never reaches the server, so
        // neither Get() nor the join is left waiting for good.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_server.Requests().size() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel = true;
    });
    // With a stall limit of 600 s, the flag is what ends this call.
    const HttpResult result = Get("/silent", 600000, &cancel);
    canceller.join();
    EXPECT_EQ(result.error, HttpError::Cancelled);

    // Set before the start: nothing is fetched.
    EXPECT_EQ(Get("/ok", 30000, &cancel).error, HttpError::Cancelled);
}

TEST_F(Http, TheCurrentClientCanBeReplaced)
{
    // Touches no network and ignores the request. Its status of 299 is one that Route never
    // answers, so the two sources cannot be confused.
    class Fixed : public HttpClient
    {
      public:
        HttpResult Get(const HttpRequest&) override
        {
            HttpResult result;
            result.status = 299;
            return result;
        }
    };
    SetHttpClient(std::make_shared<Fixed>());
    HttpRequest request;
    request.url = m_server.Url("/ok");
    EXPECT_EQ(HttpGet(request).status, 299);
    // Also takes Fixed out of use for tests that run later in the same process. The "hello" below
    // comes from the real server again.
    SetHttpClient(nullptr);
    EXPECT_EQ(HttpGet(request).body, "hello");
}
