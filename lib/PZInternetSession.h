// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/core/HttpClient.h"

// Downloads one document over HTTP into memory (runs on a worker thread):
//     CPZInternetSession session;
//     if (session.OpenURL(url)) {
//         QByteArray body;
//         qint64 length = session.ReadAll(body);   // -1: failed download
//         session.Close();
//     }
// The answer is fetched from the server every time (never from a cache), up to
// 1 MiB; an error status still yields its body. Goes through the current
// HttpClient (platform/core/HttpClient.h), so tests can put a fake in place.
class CPZInternetSession
{
  public:
    static constexpr qint64 MaxDocumentBytes = 1048576;

    CPZInternetSession();
    virtual ~CPZInternetSession();
    CPZInternetSession(const CPZInternetSession&) = delete;
    CPZInternetSession& operator=(const CPZInternetSession&) = delete;

    // The user agent (default: the application's name), time-outs and a
    // cancel flag that another thread sets to abandon the download at once.
    void SetUserAgent(const QString& agent) { m_request.userAgent = agent; }
    void SetTimeouts(int connectMs, int stallMs);
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_request.cancel = cancel; }

    // Sends the request; true when an answer arrived (whatever its status).
    bool OpenURL(const QString& url);

    // The whole body into `buffer`; its length (0 for an empty body), or -1
    // when nothing is open, the body exceeded 1 MiB or the transfer broke
    // (buffer emptied).
    qint64 ReadAll(QByteArray& buffer);

    // Drops the open answer.
    void Close();

    // HTTP status of the last answer (0 when none).
    int GetStatusCode() const { return m_result ? m_result->status : 0; }
    // The last result (kept after Close), for messages.
    const std::optional<HttpResult>& GetLastResult() const { return m_result; }

  private:
    HttpRequest m_request;
    std::optional<HttpResult> m_result;
    bool m_open = false;
};

// Downloads a small text document whole: the body (at most 1 MiB) is read as
// 8-bit text up to its first zero byte (UTF-8 when valid, else Windows-1252).
// False when the request failed or the body could not be read whole. An
// answer of any status counts; `status` (when given) receives its HTTP status
// (0 when none arrived).
bool DownloadTextDocument(const QString& url, QString& text, const QString& userAgent = QString(),
                          const std::atomic<bool>* cancel = nullptr, int* status = nullptr);
