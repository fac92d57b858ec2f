// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/mock/FakeHelpViewer.h"

// Logs each request under the mutex and reports success; Calls returns a copy that later requests
// do not change.
bool FakeHelpViewer::ShowHelp(const QString& helpFilePath, int context)
{
    std::lock_guard lock(m_mutex);
    m_calls << Call{helpFilePath, context};
    return true;
}

QList<FakeHelpViewer::Call> FakeHelpViewer::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}
