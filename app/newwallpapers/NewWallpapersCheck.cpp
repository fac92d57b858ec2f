// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/newwallpapers/NewWallpapersCheck.h"

#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/newwallpapers/NewWallpapersDialog.h"
#include "engine/settings/Settings.h"
#include "lib/PZInternetSession.h"
#include "lib/PZXMLParser.h"

QString GetNewWallpapersCheckUrl()
{
    return QStringLiteral("http://") + GetDownloadServer() + QStringLiteral("/_orvela-new-wallpapers/");
}

namespace {

// True when the text starts, after blanks and an optional sign, with at least
// one digit: the decimal conversion then reads a number from it, where a page
// of other text would give 0.
bool StartsWithNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

} // namespace

bool ParseLatestWallpaperID(int& number, const QString& text)
{
    CPZXMLParser document;
    if (!document.ParseDocument(text))
        return false;
    const CPZXMLData& root = document.GetRoot();
    const CPZXMLData* latest = nullptr;
    if (root.GetChildCount() > 0) {
        for (const CPZXMLData* child : root.GetChild(0)->GetChildren()) {
            if (child->GetName() == QLatin1String("LatestWallpaperID"))
                latest = child;
        }
    }
    // Only a number counts: an answer without one (an error page, an empty
    // document) tells nothing about the newest wallpaper.
    if (!latest || !StartsWithNumber(latest->GetValue()))
        return false;
    number = TextToInt(latest->GetValue());
    return true;
}

bool DownloadLatestWallpaperID(int& number, const QString& url, const std::atomic<bool>* cancel)
{
    QString text;
    int status = 0;
    if (!DownloadTextDocument(url, text, QString(), cancel, &status))
        return false;
    // Only the server's own answer counts, never the page of an error status.
    return status >= 200 && status <= 299 && ParseLatestWallpaperID(number, text);
}

void RunNewWallpapersCheck(CMainFrame& frame, bool forced)
{
    int newest = 0;
    // Exit abandons the download at once, however slow the server is.
    const bool downloaded = DownloadLatestWallpaperID(newest, GetNewWallpapersCheckUrl(), &frame.ExitRequestedFlag());
    // After Exit nothing is stored and no window is asked for.
    if (frame.IsExitRequested())
        return;
    const int stored = GetProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID);
    if (stored < newest || forced) {
        // A check that reached no answer knows no number: the stored one
        // stays, so the next automatic check does not take old wallpapers
        // for new ones.
        if (downloaded) {
            frame.SetNewWallpapersFound(stored, newest);
            WriteProfileInt(Setting::NewWallpapersDialog::LatestWallpaperID, newest);
        } else {
            frame.SetNewWallpapersFound(stored, stored);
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
