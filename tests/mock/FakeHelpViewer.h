// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <mutex>

#include <QList>

#include "platform/system/HelpViewer.h"

// Records every help request.
class FakeHelpViewer : public IHelpViewer
{
  public:
    // One request with the arguments ShowHelp was given; m_calls keeps them in call order.
    struct Call
    {
        QString path;
        int context = 0;
    };

    bool ShowHelp(const QString& helpFilePath, int context) override;
    QList<Call> Calls() const;

  private:
    // Guards m_calls; mutable so that Calls, which is const, can lock it.
    mutable std::mutex m_mutex;
    QList<Call> m_calls;
};
