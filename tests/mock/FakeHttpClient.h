// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>

#include "platform/core/HttpClient.h"

// A stand-in for the network in tests: answers each URL with a set result
// (an unknown URL gets CouldNotConnect) and records every request.
// Install it with SetHttpClient(std::make_shared<FakeHttpClient>()).
class FakeHttpClient : public HttpClient
{
  public:
    void SetAnswer(const QString& url, const HttpResult& result);
    void SetAnswer(const QString& url, int status, const QByteArray& body);
    QList<HttpRequest> Requests() const;

    HttpResult Get(const HttpRequest& request) override;

  private:
    mutable QMutex m_mutex;
    QHash<QString, HttpResult> m_answers;
    QList<HttpRequest> m_requests;
};
