// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZDirDialog.h"

#include <QDir>
#include <QFileDialog>

#include "CommonResourceIds.h"
#include "lib/ui/FileDialogLanguage.h"
#include "platform/resources/Resources.h"

// Runs a modal folder picker and keeps the outcome in the object's fields. Browsing starts at
// m_strInitialSelection if that folder exists, else at m_strRootFolder, else at the home folder.
// m_strSelectedPath is written last, after every check has passed.
bool CPZDirDialog::DoBrowse(QWidget* owner, const QString& title)
{
    m_strTitle = title;
    QString shownTitle = m_strTitle;
    if (shownTitle.isEmpty()) {
        shownTitle = LoadResString(IDS_OPEN);
        if (shownTitle.isEmpty())
            shownTitle = QStringLiteral("Open");
    }
    QFileDialog dialog(owner, shownTitle);
    dialog.setObjectName(QStringLiteral("CPZDirDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    UseProgramLanguage(dialog);
    if (!m_strInitialSelection.isEmpty() && QDir(m_strInitialSelection).exists()) {
        // The chosen folder shows selected inside its parent.
        QDir parent(m_strInitialSelection);
        // The name is read before cdUp moves the QDir: for /data/maps/old it is "old", and the
        // dialog then opens in /data/maps.
        const QString name = parent.dirName();
        if (parent.cdUp()) {
            dialog.setDirectory(parent);
            dialog.selectFile(name);
        } else {
            // A root folder has no parent to show it in, so it is opened itself.
            dialog.setDirectory(m_strInitialSelection);
        }
    } else if (!m_strRootFolder.isEmpty()) {
        dialog.setDirectory(m_strRootFolder);
    } else {
        dialog.setDirectory(QDir::homePath());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted path that is not a folder counts as a cancel and leaves m_strSelectedPath alone.
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir())
        return false;
    m_strSelectedPath = QDir::cleanPath(chosen.first());
    return true;
}
