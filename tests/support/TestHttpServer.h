// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QString>

// A small HTTP server on 127.0.0.1 for tests: one thread accepts connections,
// each is served on its own thread by a handler that sees the request target
// ("/path?query") and returns the raw bytes to send. A handler may instead
// ask the connection to hang until the server stops (a peer that never
// answers). The server records every request it received.
class TestHttpServer
{
  public:
    struct Reply
    {
        std::string bytes; // sent as they are
        bool hang = false; // after sending, keep the connection open and silent
        // Sent after `bytes`, one at a time with a pause before each (a slow peer).
        std::vector<std::string> laterChunks = {};
        int chunkDelayMs = 0;
        // Then one blank every chunkDelayMs for as long as the peer reads (a
        // server that trickles and never ends).
        bool trickle = false;
    };
    using Handler = std::function<Reply(const std::string& target)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return m_port; }
    // "127.0.0.1:<port>", the host part of a URL.
    QString HostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString Url(const char* target) const { return QStringLiteral("http://") + HostAndPort() + target; }

    // The whole text of the requests received so far, in order.
    std::vector<std::string> Requests();
    // How many connections the peer closed while this server still had
    // something to send or was holding them open (hang, trickle).
    int ConnectionsGivenUp();

    // An answer with a status line ("200 OK"), Content-Length and the body.
    static std::string Answer(const char* status, const std::string& body, const std::string& extraHeaders = {});

  private:
    void AcceptLoop();
    void Serve(int client);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<std::string> m_requests;
    std::atomic<int> m_givenUp{0};
};
