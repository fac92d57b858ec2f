// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/PZInternetSession.h"

#include <QCoreApplication>

#include "platform/core/TextCodec.h"

// Fetches one document per OpenURL call and holds the answer until Close. DownloadTextDocument
// runs the sequence of open, status, read and close, then decodes the bytes to text.
CPZInternetSession::CPZInternetSession()
{
    m_request.userAgent = QCoreApplication::applicationName();
    m_request.maxBodyBytes = MaxDocumentBytes;
}

CPZInternetSession::~CPZInternetSession()
{
    Close();
}

void CPZInternetSession::SetTimeouts(int connectMs, int stallMs)
{
    m_request.connectTimeoutMs = connectMs;
    m_request.stallTimeoutMs = stallMs;
}

bool CPZInternetSession::OpenURL(const QString& url)
{
    // The old result goes before the new request, so its status cannot be mistaken for the new
    // one.
    Close();
    m_result.reset();
    m_request.url = url;
    m_result = HttpGet(m_request);
    m_open = m_result->status > 0;
    return m_open;
}

qint64 CPZInternetSession::ReadAll(QByteArray& buffer)
{
    buffer.clear();
    // A status alone is not enough: the transfer may have failed after the status arrived. A body
    // of exactly MaxDocumentBytes is still accepted.
    if (!m_open || !m_result || m_result->status <= 0 || m_result->error != HttpError::None ||
        m_result->body.size() > MaxDocumentBytes)
        return -1;
    buffer = m_result->body;
    return buffer.size();
}

void CPZInternetSession::Close()
{
    m_open = false;
    // Status and error stay readable; a buffer filled by ReadAll keeps its bytes, since QByteArray
    // shares data by reference count.
    if (m_result)
        m_result->body.clear(); // the document belongs to the caller's buffer now
}

bool DownloadTextDocument(const QString& url, QString& text, const QString& userAgent, const std::atomic<bool>* cancel,
                          int* status)
{
    CPZInternetSession session;
    if (!userAgent.isEmpty())
        session.SetUserAgent(userAgent);
    session.SetCancelFlag(cancel);
    const bool opened = session.OpenURL(url);
    // Set before the failure returns, so the caller gets it either way.
    if (status)
        *status = session.GetStatusCode();
    if (!opened)
        return false;
    QByteArray body;
    const qint64 length = session.ReadAll(body);
    session.Close();
    if (length < 0)
        return false;
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    text = DecodeText8Bit(body);
    return true;
}
