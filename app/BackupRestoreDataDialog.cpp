// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/BackupRestoreDataDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QUrl>

#include "app/FrameDialogs.h"
#include "app/MainFrame.h"
#include "engine/ProductFolders.h"
#include "engine/Settings.h"
#include "engine/WallpaperManager.h"
#include "lib/FileHelpers.h"
#include "lib/ui/PZDirDialog.h"
#include "platform/core/Locations.h"
#include "platform/resources/Resources.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResImages.h"

namespace {

constexpr int kIconBackup = 4006;
constexpr int IDS_BACKUP_CAPTION = 5003;
constexpr int IDS_BACKUP_FAILED = 5004;
constexpr int IDS_BACKUP_DONE = 5005;
constexpr int IDS_NOT_A_BACKUP = 5006;
constexpr int IDS_RESTORE_FAILED = 5007;
constexpr int IDS_RESTORE_DONE = 5008;
constexpr int IDS_RESTORE_WARNING = 5009;
constexpr int IDS_CHOOSE_FOLDER = 5043;
constexpr int IDS_DEFAULT_THEME_LIST = 5044;

const QString kWallpaperLists = QStringLiteral("Wallpaper Theme Lists");
const QString kScreensaverLists = QStringLiteral("Screensaver Theme Lists");

QString WithoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool PathExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool IsLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

// A name beside `path` that nothing carries yet: path + suffix, then
// path + suffix + "-2", "-3"...; an earlier leftover is never reused.
QString FreeSibling(const QString& path, const QString& suffix)
{
    QString candidate = path + suffix;
    for (int n = 2; PathExists(candidate); ++n)
        candidate = path + suffix + QLatin1Char('-') + QString::number(n);
    return candidate;
}

void ShowBackupMessage(QWidget* owner, const QString& text, bool success)
{
    ShowMessageBox(owner, text, LoadResString(IDS_BACKUP_CAPTION), success ? MsgIcon::Information : MsgIcon::Error);
}

} // namespace

QString BackupFolderName(qint64 time)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time).toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return FormatString(QStringLiteral("Orvela - Backup %d-%02d-%02d-%02d%02d%02d"), date.year(), date.month(),
                        date.day(), clock.hour(), clock.minute(), clock.second());
}

bool BackupThemeListFolders(const QString& backupFolder)
{
    const QString data = WithoutTrailingSlashes(GetDataFolder());
    bool ok = true;
    for (const QString& sub : {kWallpaperLists, kScreensaverLists}) {
        const QString source = JoinPath(data, sub);
        const QString target = JoinPath(backupFolder, sub);
        // A list folder that is a link would copy whatever it points to.
        if (data.isEmpty() || IsLink(source) || !CreateFolderPath(target) || !CopyFolder(source, target))
            ok = false;
    }
    return ok;
}

bool RestoreThemeListFolders(const QString& backupFolder)
{
    const QString data = WithoutTrailingSlashes(GetDataFolder());
    const QString backup = WithoutTrailingSlashes(backupFolder);
    if (data.isEmpty() || backup.isEmpty())
        return false;

    struct Part
    {
        QString current; // the list folder in use
        QString staged;  // the backup's copy, complete before anything is swapped
        QString old;     // where the current folder goes until the swap is done
        bool hadCurrent = false;
        bool swapped = false;
    };
    QList<Part> parts;
    for (const QString& sub : {kWallpaperLists, kScreensaverLists}) {
        Part part;
        part.current = JoinPath(data, sub);
        parts.append(part);
    }

    // 1. Copy the backup beside the current lists. The current lists are not
    //    touched, so a copy that fails halfway loses nothing.
    bool ok = true;
    const QString subs[] = {kWallpaperLists, kScreensaverLists};
    for (int i = 0; i < parts.size(); ++i) {
        Part& part = parts[i];
        const QString source = JoinPath(backup, subs[i]);
        part.staged = FreeSibling(part.current, QStringLiteral(".RESTORE"));
        if (IsLink(source) || !CopyFolder(source, part.staged))
            ok = false;
    }
    auto dropStaged = [&parts] {
        for (const Part& part : parts) {
            if (!part.staged.isEmpty() && PathExists(part.staged))
                DeleteFolder(part.staged);
        }
    };
    if (!ok) {
        dropStaged();
        return false;
    }

    // 2. Swap each copy in; on a failure, put back what was swapped.
    for (Part& part : parts) {
        part.hadCurrent = PathExists(part.current);
        part.old = FreeSibling(part.current, QStringLiteral(".TODELETE"));
        if (part.hadCurrent && !MoveFileWithRetry(part.current, part.old)) {
            ok = false;
            break;
        }
        if (!MoveFileWithRetry(part.staged, part.current)) {
            if (part.hadCurrent)
                MoveFileWithRetry(part.old, part.current);
            ok = false;
            break;
        }
        part.swapped = true;
    }
    if (!ok) {
        for (Part& part : parts) {
            if (!part.swapped)
                continue;
            // The restored copy goes back to being the staged one, the old
            // folder comes back.
            if (MoveFileWithRetry(part.current, part.staged) && part.hadCurrent)
                MoveFileWithRetry(part.old, part.current);
        }
        dropStaged();
        return false;
    }

    // 3. The replaced folders go; a failure there loses nothing of the restore.
    for (const Part& part : parts) {
        if (part.hadCurrent)
            DeleteFolder(part.old);
    }
    return true;
}

bool IsBackupFolder(const QString& folder)
{
    const QString path = WithoutTrailingSlashes(folder);
    if (path.isEmpty())
        return false;
    return QFileInfo(JoinPath(path, kWallpaperLists)).isDir() || QFileInfo(JoinPath(path, kScreensaverLists)).isDir();
}

CBackupRestoreDataDialog::CBackupRestoreDataDialog(CMainFrame* frame, QWidget* parent)
    : ResourceDialog(kDialogId, parent), m_frame(frame)
{
}

bool CBackupRestoreDataDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(kIconBackup));
    m_strTargetFolder = GetBackupTargetFolderLastPath();
    UpdateData(false);
    if (auto* warning = Item<QLabel>(kIdWarning))
        warning->setText(LoadResString(IDS_RESTORE_WARNING));
    return true;
}

void CBackupRestoreDataDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(kIdTargetFolder, m_strTargetFolder);
}

void CBackupRestoreDataDialog::OnCommand(int id)
{
    switch (id) {
    case kIdBrowse:
        OnBnClickedBrowseTargetFolder();
        break;
    case kIdOpenFolder:
        OnBnClickedOpenTargetFolder();
        break;
    case kIdMakeBackup:
        OnBnClickedMakeBackup();
        break;
    case kIdRestore:
        OnBnClickedRestoreData();
        break;
    case kIdHelp:
        ShowHelp(kDialogId);
        break;
    default:
        break;
    }
}

void CBackupRestoreDataDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(kDialogId);
        return;
    }
    ResourceDialog::keyPressEvent(event);
}

void CBackupRestoreDataDialog::OnBnClickedBrowseTargetFolder()
{
    CPZDirDialog browse;
    browse.m_strInitialSelection = GetBackupTargetFolderLastPath();
    if (!browse.DoBrowse(this, LoadResString(IDS_CHOOSE_FOLDER)))
        return;
    WriteProfileString(Setting::BackupData::BackupTargetFolderLastPath, browse.m_strSelectedPath);
    m_strTargetFolder = browse.m_strSelectedPath;
    UpdateData(false);
}

void CBackupRestoreDataDialog::OnBnClickedOpenTargetFolder()
{
    if (m_strTargetFolder.isEmpty())
        return;
    if (const std::shared_ptr<IUrlOpener> opener = currentUrlOpener())
        opener->openUrl(QUrl::fromLocalFile(m_strTargetFolder), UrlOrigin::Program);
}

void CBackupRestoreDataDialog::OnBnClickedMakeBackup()
{
    const qint64 now = GetCurrentTime();
    m_strTargetFolder = WithoutTrailingSlashes(m_strTargetFolder);
    const QString name = BackupFolderName(now);
    // An empty target names no folder (JoinPath keeps it empty): a failure,
    // never a backup in the current folder.
    const QString folder = JoinPath(m_strTargetFolder, name);
    const bool ok = CreateFolderPath(folder) && BackupThemeListFolders(folder);
    ShowBackupMessage(this, FormatString(LoadResString(ok ? IDS_BACKUP_DONE : IDS_BACKUP_FAILED), name), ok);
}

void CBackupRestoreDataDialog::OnBnClickedRestoreData()
{
    CPZDirDialog browse;
    browse.m_strInitialSelection = GetBackupTargetFolderLastPath();
    if (!browse.DoBrowse(this, LoadResString(IDS_CHOOSE_FOLDER)))
        return;
    const QString chosen = browse.m_strSelectedPath;
    if (!IsBackupFolder(chosen)) {
        ShowBackupMessage(this, LoadResString(IDS_NOT_A_BACKUP), false);
        return;
    }

    const QString previous = theWallpaperManager.GetActiveThemeListName();
    // The manager is rebuilt: a running update must end first.
    if (m_frame)
        m_frame->WaitForWallpaperUpdateWorker();
    theWallpaperManager.Reset();
    const bool ok = RestoreThemeListFolders(chosen);
    theWallpaperManager.Initialize();
    // The parameters of the list just loaded are saved as it is left, but
    // only when that list exists: the list named by the setting may be
    // missing from the backup, and saving would bring it back empty.
    const bool saveLoaded =
        QFileInfo(GetWallpaperThemeListFolder(theWallpaperManager.GetActiveThemeListName())).isDir();
    theWallpaperManager.SetActiveThemeList(ok ? LoadResString(IDS_DEFAULT_THEME_LIST) : previous, saveLoaded);
    if (m_frame)
        m_frame->OnRefreshPage();
    ShowBackupMessage(this, LoadResString(ok ? IDS_RESTORE_DONE : IDS_RESTORE_FAILED), ok);
}

void InstallBackupRestoreHook(FrameDialogs& dialogs)
{
    dialogs.runBackupRestore = [](CMainFrame& frame) {
        CBackupRestoreDataDialog dialog(&frame, &frame);
        dialog.DoModal();
    };
}
