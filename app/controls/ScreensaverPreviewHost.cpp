// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/controls/ScreensaverPreviewHost.h"

#include <memory>
#include <thread>

#include "OrvelaResourceIds.h"
#include "platform/resources/Resources.h"
#include "platform/system/FullScreenScreensaverWindow.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/SystemScreensavers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/WaitCursor.h"

CScreensaverPreviewHost::~CScreensaverPreviewHost()
{
    Stop();
}

void CScreensaverPreviewHost::Attach(QWidget* monitorPicture, QWidget* frame)
{
    m_monitorPicture = monitorPicture;
    m_frame = frame;
    if (!monitorPicture || !frame)
        return;
    // The frame lies where the screen of the monitor picture is (11, 15
    // pixels into the picture, 152 x 112 pixels); the picture takes the size
    // of its bitmap, as a bitmap static does.
    if (auto* picture = qobject_cast<PreviewPicture*>(monitorPicture); picture && picture->HasPicture())
        picture->resize(picture->Picture().size() / picture->Picture().devicePixelRatio());
    const QRect area = monitorPicture->geometry();
    frame->setGeometry(area.left() + 11, area.top() + 15, 152, 112);
    frame->raise();
    frame->update();
}

void CScreensaverPreviewHost::Start(const QString& path)
{
    CWaitCursor cursor;
    Stop();
    if (path.isEmpty())
        return;
    m_preview = new CScreensaverPreviewWnd;
    m_preview->StartScreensaver(m_frame, path);
}

void CScreensaverPreviewHost::Stop()
{
    if (!m_preview)
        return;
    delete m_preview;
    m_preview = nullptr;
    if (m_frame)
        m_frame->update();
    if (m_monitorPicture)
        m_monitorPicture->update();
}

void CScreensaverPreviewHost::ShowSettings(const QString& path, QWidget* owner)
{
    if (path.isEmpty())
        return;
    if (IsSystemScreensaver(path)) {
        // The desktop's collection has no settings window of its own.
        ShowMessageBox(owner, LoadResString(IDS_NO_SCREENSAVER_SETTINGS), AppTitle(), MsgIcon::Information);
        return;
    }
    // Not waited for (a background thread collects it when it ends); a
    // failed start is not reported.
    const quint64 ownerWindow = owner ? static_cast<quint64>(owner->winId()) : 0;
    StartDetached(CurrentProcessStarter(), path, {QStringLiteral("/c"), QString::number(ownerWindow)});
}

void CScreensaverPreviewHost::Test(const QString& path)
{
    if (path.isEmpty())
        return;
    Stop();
    if (IsSystemScreensaver(path)) {
        const std::shared_ptr<IProcessStarter> starter = CurrentProcessStarter();
        if (!starter)
            return;
        // Full screen until input ends it, on a thread of its own: the user
        // interface goes on meanwhile.
        std::thread([starter, path] { RunSystemScreensaverFullScreen(*starter, path); }).detach();
        return;
    }
    StartDetached(CurrentProcessStarter(), path, {QStringLiteral("/s")});
}
