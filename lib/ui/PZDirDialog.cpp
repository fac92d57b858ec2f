// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZDirDialog.h"

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include "CommonResourceIds.h"
#include "platform/resources/Resources.h"

namespace {

// Qt's folder model writes its dates in the system's language; the program's
// language is the default locale, which this writes them in instead.
class DatesInDefaultLocale : public QIdentityProxyModel
{
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && index.column() == 3 && role == Qt::DisplayRole)
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// Every column of the detail view at least as wide as its label, so that a
// long translation ("Dernière modification") shows whole.
void WidenHeadersToLabels(QFileDialog& dialog)
{
    for (auto* tree : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = tree->header();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
    }
}

} // namespace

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
    dialog.setProxyModel(new DatesInDefaultLocale(&dialog));
    if (!m_strInitialSelection.isEmpty() && QDir(m_strInitialSelection).exists()) {
        // The chosen folder shows selected inside its parent.
        QDir parent(m_strInitialSelection);
        const QString name = parent.dirName();
        if (parent.cdUp()) {
            dialog.setDirectory(parent);
            dialog.selectFile(name);
        } else {
            dialog.setDirectory(m_strInitialSelection);
        }
    } else if (!m_strRootFolder.isEmpty()) {
        dialog.setDirectory(m_strRootFolder);
    } else {
        dialog.setDirectory(QDir::homePath());
    }
    WidenHeadersToLabels(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir())
        return false;
    m_strSelectedPath = QDir::cleanPath(chosen.first());
    return true;
}
