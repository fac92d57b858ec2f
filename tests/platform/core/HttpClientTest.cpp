// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The HTTP download against a small server on 127.0.0.1 that the test runs
// itself: plain answers, redirects, the 1 MiB cap, error pages, servers that
// stop talking, and a download abandoned by its caller.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestEnv.h"
#include "platform/core/HttpClient.h"

namespace {

// One thread accepts connections; each connection is served on its own
// thread by the route its request names.
class TestHttpServer
{
  public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back for Url().
    // The socket is listening before the accept thread starts, so a request made right after
    // construction is queued, not refused.
    TestHttpServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~TestHttpServer()
    {
        // Ends AcceptLoop() and Hang(). The acceptor is joined before the workers because it is
        // the one that adds to m_workers, and the listener is closed after it because the loop
        // polls that socket.
        m_stop = true;
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (std::thread& worker : m_workers)
            worker.join();
        ::close(m_listener);
    }

    QString Url(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    // Each connection overwrites the stored request, so after /redirect this is the request for
    // /ok.
    std::string LastRequest()
    {
        std::lock_guard lock(m_mutex);
        return m_lastRequest;
    }

  private:
    void AcceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            // The 20 ms limit lets the loop look at m_stop regularly; a blocking accept with no
            // client would keep the destructor's join waiting.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard lock(m_mutex);
            // Workers are kept rather than detached because they use this object's members and
            // must end before it does.
            m_workers.emplace_back([this, client] {
                Serve(client);
                ::close(client);
            });
        }
    }

    // Waits until the server stops (a peer that never answers).
    void Hang()
    {
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static void Send(int client, const std::string& bytes)
    {
        // send() may take only part of a large body, so the loop goes on from the count already
        // sent. MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could
        // end the test program when a client hangs up early.
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }

    // Builds an answer whose Content-Length matches its body: "hello" gives 5. Each header line in
    // extra must bring its own CRLF, since the blank line that ends the head follows it directly.
    static std::string Answer(const char* status, const std::string& body, const std::string& extra = {})
    {
        return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }

    void Serve(int client)
    {
        std::string request;
        // The head may come in pieces, so reading goes on until its blank line. The short poll
        // keeps a client that sends nothing from blocking the stop.
        while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
        {
            // Stored before the answer is sent, so a test whose Get() has completed finds its
            // request here.
            std::lock_guard lock(m_mutex);
            m_lastRequest = request;
        }
        // The path lies between the first two spaces: in "GET /ok HTTP/1.1" it starts at index 4,
        // the next space is at 7, and so 3 characters are taken.
        const size_t pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        if (path == "/ok") {
            Send(client, Answer("200 OK", "hello"));
        } else if (path == "/redirect") {
            Send(client, Answer("302 Found", "moved", "Location: /ok\r\n"));
        } else if (path == "/redirect-loop") {
            Send(client, Answer("302 Found", "", "Location: /redirect-loop\r\n"));
        } else if (path == "/redirect-file") {
            // The target exists on many systems, so following the redirect could give a body; the
            // client must refuse the scheme instead.
            Send(client, Answer("302 Found", "", "Location: file:///etc/passwd\r\n"));
        } else if (path == "/exact") {
            // 1048576 is 1024 * 1024, the largest body still accepted; /over has one byte more.
            Send(client, Answer("200 OK", std::string(1048576, 'a')));
        } else if (path == "/over") {
            Send(client, Answer("200 OK", std::string(1048577, 'a')));
        } else if (path == "/over-unannounced") {
            // Without a Content-Length the client cannot refuse from the head and has to count
            // what arrives. Closing the connection marks the end of the body.
            Send(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(1048577, 'a'));
        } else if (path == "/empty") {
            Send(client, Answer("200 OK", ""));
        } else if (path == "/missing") {
            Send(client, Answer("404 Not Found", "no such page"));
        } else if (path == "/broken") {
            // Promises 100 bytes and closes after 9, so the transfer is cut short.
            Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part");
        } else if (path == "/stall") {
            Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nfirst bytes");
            Hang();
        } else if (path == "/trickle") {
            Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n");
            // The pause comes before each byte, so the first one is late too.
            for (char c : std::string("slow!")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                Send(client, std::string(1, c));
            }
        } else if (path == "/silent") {
            // Unlike /stall, not even a status line is sent.
            Hang();
        } else {
            Send(client, Answer("400 Bad Request", ""));
        }
    }

    int m_listener = -1;
    int m_port = 0;
    // Atomic because the acceptor and the workers read it without taking m_mutex.
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    // Guards m_workers and m_lastRequest.
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::string m_lastRequest;
};

// googletest builds a new fixture object for each test, so each one has its own server and port,
// and no request from another test shows up in LastRequest().
class Http : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A proxy from the machine's environment must not see the local server.
        m_env.set("http_proxy", QString());
        m_env.set("HTTP_PROXY", QString());
        m_env.set("all_proxy", QString());
        m_env.set("ALL_PROXY", QString());
        // Exempts the local host by name as well, in case a proxy setting still applies.
        m_env.set("no_proxy", "127.0.0.1,localhost");
    }

    // Calls CurlHttpClient directly, so a client installed with SetHttpClient() plays no part. The
    // cancel flag is passed as a pointer and must outlive the call.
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
    TestHttpServer m_server;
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
    // A followed redirect reports the final answer: /redirect must give 200 and "hello", not 302
    // and "moved". The 404 shows that an error page counts as a complete answer.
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
        // Null for /exact, where the size alone is compared.
        if (c.body) {
            EXPECT_EQ(result.body, c.body);
        }
    }
}

TEST_F(Http, RequestNamesTheProgramAndRefusesCaches)
{
    ASSERT_TRUE(Get("/ok").Complete());
    const std::string request = m_server.LastRequest();
    EXPECT_NE(request.find("GET /ok HTTP/1.1\r\n"), std::string::npos);
    // The closing CRLF makes the match cover the whole value: "Pollmate/1" would not pass.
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
        // What had already arrived must not be handed out: /broken delivers 9 bytes before it
        // fails, and the body is still empty.
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_FALSE(result.message.isEmpty());
    }
}

TEST_F(Http, OnlyHttpAndHttpsAddressesAreFetched)
{
    // The ftp address names a real host, so an attempt that merely failed to connect would give
    // another error than BadUrl.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url", "", "http://"}) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        EXPECT_EQ(CurlHttpClient().Get(request).error, HttpError::BadUrl);
    }
}

TEST_F(Http, AClosedPortCannotConnect)
{
    // Borrows a port number the kernel says is free; the socket never listens.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe); // nothing listens there now
    HttpRequest request;
    request.url = QString("http://127.0.0.1:%1/").arg(ntohs(address.sin_port));
    const HttpResult result = CurlHttpClient().Get(request);
    EXPECT_EQ(result.error, HttpError::CouldNotConnect);
    // No HTTP answer came, so there is no status to report.
    EXPECT_EQ(result.status, 0);
}

TEST_F(Http, AServerThatStopsSendingTimesOut)
{
    // One goes quiet in the middle of the body, the other before the status line; the same limit
    // has to catch both.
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

TEST_F(Http, ACancelledDownloadIsAbandoned)
{
    std::atomic<bool> cancel{false};
    // Sets the flag from a second thread while Get() is waiting. The stall limit of 600 s below is
    // far longer than the 200 ms pause, so only the flag can end the call early.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const HttpResult result = Get("/silent", 600000, &cancel);
    // Must come before the thread object goes out of scope: destroying a joinable std::thread ends
    // the program.
    canceller.join();
    EXPECT_EQ(result.error, HttpError::Cancelled);

    // Set before the start: nothing is fetched.
    EXPECT_EQ(Get("/ok", 30000, &cancel).error, HttpError::Cancelled);
}

TEST_F(Http, TheCurrentClientCanBeReplaced)
{
    class Fixed : public HttpClient
    {
      public:
        HttpResult Get(const HttpRequest&) override
        {
            HttpResult result;
            // No route of the local server answers 299, so seeing it proves that the replacement
            // was asked.
            result.status = 299;
            return result;
        }
    };
    SetHttpClient(std::make_shared<Fixed>());
    HttpRequest request;
    request.url = m_server.Url("/ok");
    EXPECT_EQ(HttpGet(request).status, 299);
    // Null brings back a client that really fetches, and keeps Fixed from staying installed for
    // later tests in the same process.
    SetHttpClient(nullptr);
    EXPECT_EQ(HttpGet(request).body, "hello");
}
