// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The folder dialog in the program's language, as a French user sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include "lib/ui/PZDirDialog.h"
#include "tests/support/TestWait.h"

namespace {

// In French the folder dialog shows its dates in French (the default locale
// the program sets on a switch of language, not the system's) and its
// "Dernière modification" header whole.
TEST(PZDirDialog, FrenchDatesAndHeadersShowWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Photos/Mer")));
    const QString folder = dir.filePath(QStringLiteral("Photos/Mer"));
    // 18 December 2026: "déc." in French, "Dec" in English.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2026-12-18 10:00"), folder}),
        0);

    QTranslator qt;
    ASSERT_TRUE(qt.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&qt);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    CPZDirDialog browse;
    browse.m_strInitialSelection = folder;
    QString date;
    QString label;
    int sectionWidth = 0;
    int labelWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* tree = dialog->findChild<QTreeView*>();
        ASSERT_TRUE(tree);
        dialog->setViewMode(QFileDialog::Detail);
        QAbstractItemModel* model = tree->model();
        EXPECT_EVENTUALLY(
            [&] {
                for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
                    if (model->index(row, 0, tree->rootIndex()).data().toString() == QStringLiteral("Mer")) {
                        date = model->index(row, 3, tree->rootIndex()).data().toString();
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        QHeaderView* header = tree->header();
        label = model->headerData(3, Qt::Horizontal).toString();
        sectionWidth = header->sectionSize(3);
        labelWidth = header->fontMetrics().horizontalAdvance(label);
        dialog->reject();
    });
    EXPECT_FALSE(browse.DoBrowse(nullptr, QString()));
    QLocale::setDefault(before);
    QCoreApplication::removeTranslator(&qt);

    EXPECT_TRUE(date.contains(QStringLiteral("déc.")) || date.contains(QStringLiteral("18/12/2026")))
        << date.toStdString();
    EXPECT_FALSE(date.contains(QStringLiteral("Dec"))) << date.toStdString();
    EXPECT_EQ(label, QStringLiteral("Dernière modification"));
    EXPECT_GE(sectionWidth, labelWidth) << label.toStdString();
}

} // namespace
