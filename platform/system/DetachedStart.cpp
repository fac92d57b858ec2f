// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <thread>

#include "platform/system/ProcessStarter.h"

// Starts a program without holding the caller: a detached thread, sharing ownership of the
// starter, waits without limit so that the ended child gets reaped.
bool StartDetached(const std::shared_ptr<IProcessStarter>& starter, const QString& program,
                   const QStringList& arguments)
{
    if (!starter)
        return false;
    const ProcessId id = starter->StartArgs(program, arguments);
    if (!id.IsValid())
        return false;
    std::thread([starter, id] { starter->Wait(id, -1); }).detach();
    return true;
}
