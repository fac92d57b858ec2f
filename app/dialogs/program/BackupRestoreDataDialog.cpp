// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/program/BackupRestoreDataDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QList>
#include <QUrl>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/FileHelpers.h"
#include "lib/ui/PZDirDialog.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"
#include "platform/resources/Resources.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResImages.h"

namespace {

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

// True when a symbolic link (or anything the walk cannot enter) lies anywhere
// inside the folder. Restored lists are written by the program later on: a
// link among them would have it write wherever the link points.
bool HoldsLink(const QString& folder, int depth = 0)
{
    if (depth > 256)
        return true;
    for (const FileSystem::Entry& entry : FileSystem::ListFolder(folder)) {
        if (entry.isLink)
            return true;
        if (entry.kind == FileSystem::EntryKind::Folder && HoldsLink(JoinPath(folder, entry.name), depth + 1))
            return true;
    }
    return false;
}

// The path with every link of its existing part resolved; the part that does
// not exist yet is appended as written.
QString ResolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// True when the path is the folder or lies inside it, links resolved on both
// sides (file names compare exactly, as the file system does).
bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString resolved = ResolvedPath(path);
    const QString base = ResolvedPath(folder);
    if (resolved.isEmpty() || base.isEmpty())
        return false;
    return resolved == base || resolved.startsWith(base == QLatin1String("/") ? base : base + QLatin1Char('/'));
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
    // Each list folder is copied under a temporary name and takes its own
    // name only once both copies are complete: a backup that fails or is
    // cut off leaves nothing that a restore would take for a backup.
    struct Part
    {
        QString staged;
        QString final;
        bool moved = false;
    };
    QList<Part> parts;
    bool ok = !data.isEmpty() && !backupFolder.isEmpty();
    for (const QString& sub : {kWallpaperLists, kScreensaverLists}) {
        if (!ok)
            break;
        const QString source = JoinPath(data, sub);
        Part part;
        part.final = JoinPath(backupFolder, sub);
        part.staged = FreeSibling(part.final, QStringLiteral(".incomplete"));
        parts.append(part);
        // A list folder that is a link would copy whatever it points to; a
        // link inside one would make the backup one that no restore takes.
        if (IsLink(source) || !CopyFolder(source, part.staged) || HoldsLink(part.staged))
            ok = false;
    }
    // An earlier backup of the same name is never mixed into: the move
    // refuses a name that is taken.
    for (Part& part : parts) {
        if (!ok)
            break;
        part.moved = MoveFileWithRetry(part.staged, part.final);
        ok = part.moved;
    }
    if (!ok) {
        for (const Part& part : parts) {
            if (part.moved)
                DeleteFolder(part.final);
            else if (PathExists(part.staged))
                DeleteFolder(part.staged);
        }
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
    // A list folder the backup does not hold is not replaced: the current one
    // stays as it is.
    QList<Part> parts;
    QStringList sources;
    for (const QString& sub : {kWallpaperLists, kScreensaverLists}) {
        const QString source = JoinPath(backup, sub);
        if (!PathExists(source))
            continue;
        Part part;
        part.current = JoinPath(data, sub);
        parts.append(part);
        sources.append(source);
    }
    if (parts.isEmpty())
        return false;

    // 1. Copy the backup beside the current lists. The current lists are not
    //    touched, so a copy that fails halfway loses nothing. A backup that
    //    holds a link anywhere is refused.
    bool ok = true;
    for (int i = 0; i < parts.size(); ++i) {
        Part& part = parts[i];
        part.staged = FreeSibling(part.current, QStringLiteral(".RESTORE"));
        if (IsLink(sources[i]) || !CopyFolder(sources[i], part.staged) || HoldsLink(part.staged))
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

CBackupRestoreDataDialog::CBackupRestoreDataDialog(CEngineState& state, CMainFrame* frame, QWidget* parent)
    : ResourceDialog(IDD_BACKUP_RESTORE, parent), m_state(state), m_frame(frame)
{
    SetHelpButton(IDC_HELP_BUTTON);
}

bool CBackupRestoreDataDialog::OnInitDialog()
{
    setWindowIcon(LoadIconResource(IDI_BACKUP));
    m_strTargetFolder = GetBackupTargetFolderLastPath();
    UpdateData(false);
    if (auto* warning = Item<QLabel>(IDC_WARNING))
        warning->setText(LoadResString(IDS_RESTORE_WARNING));
    return true;
}

void CBackupRestoreDataDialog::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_TARGET_FOLDER, m_strTargetFolder);
}

void CBackupRestoreDataDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_BROWSE:
        OnBnClickedBrowseTargetFolder();
        break;
    case IDC_OPEN_FOLDER:
        OnBnClickedOpenTargetFolder();
        break;
    case IDC_MAKE_BACKUP:
        OnBnClickedMakeBackup();
        break;
    case IDC_RESTORE:
        OnBnClickedRestoreData();
        break;
    default:
        break;
    }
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
    if (const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener())
        opener->OpenUrl(QUrl::fromLocalFile(m_strTargetFolder), UrlOrigin::Program);
}

void CBackupRestoreDataDialog::OnBnClickedMakeBackup()
{
    const qint64 now = GetCurrentTime();
    m_strTargetFolder = WithoutTrailingSlashes(m_strTargetFolder);
    const QString name = BackupFolderName(now);
    // An empty target names no folder (JoinPath keeps it empty): a failure,
    // never a backup in the current folder.
    const QString folder = JoinPath(m_strTargetFolder, name);
    // A backup inside the data folder would become part of the lists it
    // copies (a list of its own, copied again by every later backup):
    // refused before anything is written.
    const QString dataFolder = WithoutTrailingSlashes(GetDataFolder());
    bool ok = !folder.isEmpty() && !dataFolder.isEmpty() && !IsInsideFolder(folder, dataFolder);
    if (ok) {
        const bool existed = PathExists(folder);
        ok = CreateFolderPath(folder) && BackupThemeListFolders(folder);
        // A failed backup leaves no folder of its own behind.
        if (!ok && !existed)
            QDir().rmdir(folder);
    }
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

    const QString previous = m_state.Wallpapers().GetActiveThemeListName();
    // The manager is rebuilt: a running update must end first.
    if (m_frame)
        m_frame->WaitForWallpaperUpdateWorker();
    m_state.Wallpapers().Reset();
    const bool ok = RestoreThemeListFolders(chosen);
    m_state.Wallpapers().Initialize();
    // The list just loaded is left without saving its parameters: it was
    // read from disk a moment ago and nothing changed it, and saving would
    // write the program's own form of it over the restored file (or bring
    // back a list that the backup does not hold).
    m_state.Wallpapers().SetActiveThemeList(ok ? LoadResString(IDS_DEFAULT_THEME_LIST) : previous, false);
    if (m_frame)
        m_frame->OnRefreshPage();
    ShowBackupMessage(this, LoadResString(ok ? IDS_RESTORE_DONE : IDS_RESTORE_FAILED), ok);
}

void InstallBackupRestoreHook(FrameDialogs& dialogs)
{
    dialogs.runBackupRestore = [](CMainFrame& frame) {
        CBackupRestoreDataDialog dialog(frame.State(), &frame, &frame);
        dialog.DoModal();
    };
}
