// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/FileDialogLanguage.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// Qt's file model writes its dates in the system's language; the program's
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

} // namespace

void UseProgramLanguage(QFileDialog& dialog)
{
    dialog.setProxyModel(new DatesInDefaultLocale(&dialog));
    for (auto* tree : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = tree->header();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
    }
}
