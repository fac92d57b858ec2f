// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <memory>

#include <QByteArray>
#include <QString>

// HTTP GET of one document into memory, for the new-wallpapers check and the
// version check. Only http and https are fetched (redirects included); the
// proxy comes from the environment; nothing is taken from a cache.
//
// Get() blocks its caller; call it from a worker thread. Several threads may
// download at the same time.

struct HttpRequest
{
    QString url;
    QString userAgent;            // the program's name
    int connectTimeoutMs = 15000; // to open the connection
    int stallTimeoutMs = 30000;   // no byte received for this long ends the download
    // The whole request, from its start to the last byte, ends at this time
    // at the latest: a server that sends a byte every few seconds never
    // reaches the stall limit. 0: HttpDeadlineMs().
    int deadlineMs = 0;
    qint64 maxBodyBytes = 1048576;             // a larger body is refused (BodyTooLarge)
    int maxRedirects = 10;                     // redirects followed
    const std::atomic<bool>* cancel = nullptr; // set by another thread to abandon the download at once
};

enum class HttpError
{
    None,
    BadUrl,           // not an http or https address, or malformed
    CouldNotConnect,  // host unknown, connection refused, TLS failure
    TimedOut,         // connect time-out, stall time-out or the deadline passed
    Cancelled,        // the cancel flag was set
    BodyTooLarge,     // the body exceeds maxBodyBytes (the bytes up to the cap are dropped)
    TooManyRedirects, //
    Transfer,         // the connection broke or the answer was malformed
};

struct HttpResult
{
    int status = 0;  // HTTP status of the final answer; 0 when none arrived
    QByteArray body; // the whole body (any status); empty on error
    HttpError error = HttpError::None;
    int code = 0;    // the transport's own error code, for messages
    QString message; // readable description of the error; empty on success

    // A complete answer arrived (any status, a 404 page included).
    bool Complete() const { return error == HttpError::None && status > 0; }
};

// The interface the programs download through; tests put a fake in its place.
class HttpClient
{
  public:
    virtual ~HttpClient();
    virtual HttpResult Get(const HttpRequest& request) = 0;
};

// The real client, on libcurl.
class CurlHttpClient : public HttpClient
{
  public:
    HttpResult Get(const HttpRequest& request) override;
};

// The client the programs use: the curl client unless SetHttpClient put
// another in place (nullptr restores the curl client). Thread-safe.
std::shared_ptr<HttpClient> CurrentHttpClient();
void SetHttpClient(std::shared_ptr<HttpClient> client);

// Get() on the current client.
HttpResult HttpGet(const HttpRequest& request);

// The deadline of a request that names none: 45 s; ORVELA_HTTP_DEADLINE_MS
// (milliseconds) in the environment or SetHttpDeadlineMs (tests) shorten it.
int HttpDeadlineMs();
// 0 gives the environment's or the default value back.
void SetHttpDeadlineMs(int ms);
