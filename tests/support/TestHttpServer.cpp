// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

// Listens on a loopback port that the kernel picks and answers each connection on a thread of its
// own. AcceptLoop hands an accepted socket to Serve, which reads up to the blank line after the
// headers, records the request, asks the handler for a Reply and plays it out: bytes, later
// chunks, trickle, then hang. The threads share m_requests under m_mutex, while m_stop and
// m_givenUp are atomic.
TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that could not listen keeps port 0: every request to it fails.
    socklen_t length = sizeof address;
    // sin_port is still 0 here, so bind takes any free port and getsockname reads back which one.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_listener, 16) == 0 && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    m_stop = true;
    // Joined before the workers, because the accept loop is what adds to m_workers.
    m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (std::thread& worker : m_workers)
        worker.join();
    ::close(m_listener);
}

std::vector<std::string> TestHttpServer::Requests()
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TestHttpServer::ConnectionsGivenUp()
{
    return m_givenUp.load();
}

std::string TestHttpServer::Answer(const char* status, const std::string& body, const std::string& extraHeaders)
{
    // The blank line follows extraHeaders directly, so each extra header must bring its own
    // "\r\n". A body of "hi" gives Content-Length: 2.
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// Waits up to ms for the peer to close the connection; true when it did.
static bool PeerClosed(int client, int ms)
{
    pollfd p{client, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, ms) <= 0)
        return false;
    // POLLRDHUP also reports a peer that has only shut down its sending side; that counts as
    // closed, even with unread data.
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    // Anything more the peer sends is read and dropped.
    char buffer[4096];
    return ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT) == 0;
}

static bool SendAll(int client, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test program.
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void TestHttpServer::AcceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 20 ms limit bounds how long a set m_stop goes unnoticed while nobody connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_workers.emplace_back([this, client] {
            Serve(client);
            ::close(client);
        });
    }
}

void TestHttpServer::Serve(int client)
{
    std::string request;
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
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    // For "GET /a?b=1 HTTP/1.1" the target starts at 4 and the next space is at 10, which leaves
    // "/a?b=1".
    const size_t targetStart = request.find(' ') + 1;
    const std::string target = request.substr(targetStart, request.find(' ', targetStart) - targetStart);
    // Called without m_mutex on the connection's own thread, so a handler must guard whatever its
    // concurrent calls share.
    const Reply reply = m_handler(target);
    if (!SendAll(client, reply.bytes))
        return;
    for (const std::string& chunk : reply.laterChunks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
        if (m_stop)
            return;
        if (!SendAll(client, chunk)) {
            ++m_givenUp;
            return;
        }
    }
    while (reply.trickle && !m_stop) {
        // Waited for in short steps, so that the server's end is not held up.
        for (int waited = 0; waited < reply.chunkDelayMs && !m_stop; waited += 20) {
            // A delay of 50 ms is waited for in steps of 20, 20 and 10.
            if (PeerClosed(client, std::min(20, reply.chunkDelayMs - waited))) {
                ++m_givenUp;
                return;
            }
        }
        if (!m_stop && !SendAll(client, " ")) {
            ++m_givenUp;
            return;
        }
    }
    while (reply.hang && !m_stop) {
        if (PeerClosed(client, 10)) {
            ++m_givenUp;
            return;
        }
    }
}
