// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/HeadlessCapableApplication.h"

#include <QByteArray>

#include "platform/system/ConsoleStart.h"
#include "platform/ui/MessageBox.h"

namespace {

bool ChooseOffscreenWithoutDisplay()
{
    const bool headless = !HasWindowSystem();
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return headless;
}

} // namespace

HeadlessCapableApplication::HeadlessCapableApplication(int& argc, char** argv)
    : m_headless(ChooseOffscreenWithoutDisplay()), m_application(argc, argv)
{
    if (m_headless)
        SetMessageBoxesToStandardError(true);
}
