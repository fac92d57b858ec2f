// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/NewWallpapersCheck.h"

#include "app/FrameDialogs.h"
#include "app/MainFrame.h"
#include "app/NewWallpapersWindow.h"
#include "engine/Settings.h"
#include "lib/PZInternetSession.h"
#include "lib/PZXMLParser.h"

QString GetNewWallpapersCheckUrl()
{
    return QStringLiteral("http://") + GetDownloadServer() + QStringLiteral("/_orvela-new-wallpapers/");
}

bool ParseLatestWallpaperID(int& number, const QString& text)
{
    CPZXMLParser document;
    if (!document.ParseDocument(text))
        return false;
    const CPZXMLData& root = document.GetRoot();
    if (root.GetChildCount() > 0) {
        for (const CPZXMLData* child : root.GetChild(0)->GetChildren()) {
            if (child->GetName() == QLatin1String("LatestWallpaperID"))
                number = TextToInt(child->GetValue());
        }
    }
    return true;
}

bool DownloadLatestWallpaperID(int& number, const QString& url, const std::atomic<bool>* cancel)
{
    QString text;
    return DownloadTextDocument(url, text, QString(), cancel) && ParseLatestWallpaperID(number, text);
}

void RunNewWallpapersCheck(CMainFrame& frame, bool forced)
{
    int newest = 0;
    // Exit abandons the download at once, however slow the server is.
    const bool downloaded = DownloadLatestWallpaperID(newest, GetNewWallpapersCheckUrl(), &g_bExitRequested);
    // After Exit nothing is stored and no window is asked for.
    if (g_bExitRequested)
        return;
    const int stored = GetProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID);
    if (stored < newest || forced) {
        CMainFrame::WORKER_THREAD_DATA& record = frame.m_newWallpapersThread;
        record.previous = GetProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID);
        // A check that reached no answer knows no number: the stored one
        // stays, so the next automatic check does not take old wallpapers
        // for new ones.
        if (downloaded) {
            record.value = newest;
            WriteProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID, newest);
        } else {
            record.value = stored;
        }
        // Posted: the frame handles it when its thread is free again, and
        // drops it when the frame is gone by then.
        CMainFrame* target = &frame;
        QMetaObject::invokeMethod(
            target, [target] { OnShowNewWallpapersDialogMessage(*target); }, Qt::QueuedConnection);
    }
}

void InstallNewWallpapersHooks(FrameDialogs& dialogs)
{
    dialogs.newWallpapersCheck = [](CMainFrame& frame, bool forced) { RunNewWallpapersCheck(frame, forced); };
    dialogs.showNewWallpapersDialog = [](CMainFrame& frame, bool show) { ShowNewWallpapersDialog(frame, show); };
}
