// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeHttpClient.h"

#include <QMutexLocker>

// Answers requests from a table keyed by the exact URL and logs each one, with one mutex over
// both. Setting a URL again replaces its answer.
void FakeHttpClient::SetAnswer(const QString& url, const HttpResult& result)
{
    QMutexLocker locker(&m_mutex);
    m_answers.insert(url, result);
}

void FakeHttpClient::SetAnswer(const QString& url, int status, const QByteArray& body)
{
    HttpResult result;
    result.status = status;
    result.body = body;
    // The other overload takes the lock, so it must not be held here already.
    SetAnswer(url, result);
}

QList<HttpRequest> FakeHttpClient::Requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

HttpResult FakeHttpClient::Get(const HttpRequest& request)
{
    QMutexLocker locker(&m_mutex);
    // Logged before the lookup, so a request that finds no answer also appears in Requests.
    m_requests.append(request);
    const auto it = m_answers.constFind(request.url);
    if (it != m_answers.cend())
        return it.value();
    HttpResult result;
    result.error = HttpError::CouldNotConnect;
    result.message = QStringLiteral("No answer set for %1").arg(request.url);
    return result;
}
