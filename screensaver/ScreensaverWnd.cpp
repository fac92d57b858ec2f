// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/ScreensaverWnd.h"

#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/system/EndSignals.h"
#include "screensaver/EndableProcessStarter.h"

CScreensaverWnd::CScreensaverWnd(const QIcon& icon, IRandomSource* random,
                                 std::function<void(const QString&)> showInformation, QString ownProgramPath)
    : CKestruneScreensaverWnd(icon), m_random(random), m_showInformation(std::move(showInformation)),
      m_ownProgramPath(std::move(ownProgramPath))
{
}

ScreensaverStartResult CScreensaverWnd::StartScreensaver()
{
    m_input.trackingArmed = true;
    if (m_mode == ScreensaverWindowPreview)
        return {true, QString()};

    CScreensaverManager& manager = m_screensavers;
    manager.SetTexts({GetDataFolder(), NoScreensaverSelectedText(language), GetActiveScreensaverThemeList()});

    ScreensaverStarterServices services;
    services.random = m_random;
    services.ownProgramPath = m_ownProgramPath;
    // Whoever ends this program with its process group (the screensaver
    // activation does) ends the screensaver with it, even once this program
    // itself has gone.
    services.inCallersGroup = true;
    // This program told to end (a log-out, the activation, the main program
    // ending the screensaver it started) ends the screensaver with all that
    // came from it, also what left its process group, before it goes: left to
    // themselves, those would go on covering the desktop. The screensaver is
    // run and waited for on a thread of its own, so that the end request
    // reaches this one.
    const auto starter = std::make_shared<CEndableProcessStarter>(CurrentProcessStarter());
    services.processStarter = starter.get();
    CEndSignals endSignals;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->thread() != QThread::currentThread() || !endSignals.Install()) {
        services.showInformation = m_showInformation;
        manager.StartScreensaver(services);
        return {true, QString()};
    }
    // The notice is shown on this thread, which the starter's waits for.
    services.showInformation = [this, application](const QString& text) {
        if (m_showInformation)
            QMetaObject::invokeMethod(
                application, [this, &text] { m_showInformation(text); }, Qt::BlockingQueuedConnection);
    };
    QEventLoop loop;
    QObject::connect(&endSignals, &CEndSignals::endRequested, &loop, [&starter] { starter->EndAll(); });
    std::thread runner([&manager, &services, &loop] {
        manager.StartScreensaver(services);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    runner.join();
    return {true, QString()};
}
