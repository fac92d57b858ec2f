// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QCoreApplication>

#include "platform/system/ProcessStarter.h"
#include "platform/system/activator/ScreensaverActivator.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return ScreensaverActivator(CurrentProcessStarter()).Run();
}
