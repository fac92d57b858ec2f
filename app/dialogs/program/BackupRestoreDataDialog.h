// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "platform/ui/ResourceDialog.h"

class CEngineState;
class CMainFrame;
struct FrameDialogs;

// Backs up the user's theme lists (the wallpaper and the screensaver theme
// lists of the data folder) into a new time-stamped folder inside a target
// folder of the user's choice, and restores them from such a folder in
// place of the current ones. The composed wallpaper and the settings are not
// part of a backup. Outcomes are told with the "Backup" caption.
class CBackupRestoreDataDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    // The frame, when there is one, is where the restore waits for a
    // running wallpaper update and asks for the main view's refresh.
    // state: whose wallpaper manager a restore rebuilds; frame (may be null):
    // whose update worker it waits for and whose page it refreshes.
    CBackupRestoreDataDialog(CEngineState& state, CMainFrame* frame, QWidget* parent = nullptr);

    // The folder backups go into and are restored from (what the folder
    // field shows).
    QString GetTargetFolder() const { return m_strTargetFolder; }
    void SetTargetFolder(const QString& folder) { m_strTargetFolder = folder; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCommand(int id) override;

  private:
    void OnBnClickedBrowseTargetFolder();
    void OnBnClickedOpenTargetFolder();
    void OnBnClickedMakeBackup();
    void OnBnClickedRestoreData();

    CEngineState& m_state;
    CMainFrame* m_frame = nullptr;
    QString m_strTargetFolder;
};

// The name of the backup folder made at that moment (seconds since 1970,
// shown in local time): "Orvela - Backup 2015-11-10-093005".
QString BackupFolderName(qint64 time);

// Copies both theme-list folders of the data folder into the backup folder,
// each under a temporary name that becomes its own once both are complete.
// False when anything failed; nothing of the copies is then left. A list
// folder that is a symbolic link, or one holding a link, fails (a backup
// with a link is one that no restore accepts).
bool BackupThemeListFolders(const QString& backupFolder);

// Puts the backup's theme-list folders in place of the data folder's. The
// backup is first copied completely beside the current lists, which are then
// swapped out; on any failure the current lists stay (or are put back) as
// they were. A theme-list folder missing from the backup leaves the current
// one in place (false when the backup holds neither). A backup holding a
// symbolic link anywhere is refused.
bool RestoreThemeListFolders(const QString& backupFolder);

// True when the folder holds a wallpaper or a screensaver theme-list folder.
bool IsBackupFolder(const QString& folder);

// Fills the frame's hook of the Backup / Restore data command.
void InstallBackupRestoreHook(FrameDialogs& dialogs);
