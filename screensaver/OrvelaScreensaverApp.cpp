// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/OrvelaScreensaverApp.h"

#include "platform/ui/MessageBox.h"

#include "screensaver/ScreensaverCommandLine.h"
#include "screensaver/ScreensaverWnd.h"

// Builds the screensaver window, runs the one command and reports a failure. The language is read
// before RunScreensaver, because the window's texts, the settings notice and the error box depend
// on it. A successful command leaves the window to ExitInstance, while a failed one drops it here.
bool COrvelaScreensaverApp::InitInstance(const QStringList& arguments)
{
    const QString caption = ProgramName();
    auto window = std::make_unique<CScreensaverWnd>(
        QIcon(), &m_random,
        [caption](const QString& text) { ShowMessageBox(nullptr, text, caption, MsgIcon::Information); },
        ProgramPath());
    language = ReadLanguageSetting();
    window->language = language;
    m_mainWindow = std::move(window);
    // The window holds only a pointer to m_random, so seeding after its construction still takes
    // effect before the run draws from it.
    m_random.Seed(CRandomGenerator::TimeSeed());

    if (RunScreensaver(ScreensaverCommandLineText(arguments)))
        return false;
    // The window is already null after a failed install, which therefore shows the box too.
    if (!m_mainWindow || m_mainWindow->GetMode() != ScreensaverWindowPreview)
        ShowMessageBox(nullptr, InitializationErrorText(language), caption, MsgIcon::Error);
    m_mainWindow.reset();
    return false;
}

int COrvelaScreensaverApp::ExitInstance()
{
    // m_mainWindow belongs to the base class and would outlive m_random, to which the window
    // points; dropping it here keeps that order right.
    m_mainWindow.reset();
    return 0;
}

void COrvelaScreensaverApp::ShowConfiguration(quint64)
{
    // The box cannot be owned by another program's X window here; it is shown
    // on its own.
    ShowMessageBox(nullptr, ConfigurationNoticeText(language), ProgramName(), MsgIcon::Information);
}
