// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/frame/FrameDialogs.h"

namespace {
FrameDialogs& Installed()
{
    // Made on first use with every hook empty, so a command run before SetFrameDialogs finds
    // nothing to call.
    static FrameDialogs dialogs;
    return dialogs;
}
} // namespace

void SetFrameDialogs(const FrameDialogs& dialogs)
{
    Installed() = dialogs;
}

const FrameDialogs& GetFrameDialogs()
{
    return Installed();
}
