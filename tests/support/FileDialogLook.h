// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once
// What Qt's own file or folder dialog shows in its detail view, for the
// tests that look at its language.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include "tests/support/TestWait.h"

// The "last modified" column of a shown dialog's detail view.
struct ModifiedColumn
{
    QString date;         // of the entry looked at; empty when it never showed
    QString label;        // the column's header
    int sectionWidth = 0; // the column's width on screen
    int labelWidth = 0;   // the width its label needs
};

// Switches a shown dialog to its detail view and reads the column for the
// entry named `name` in the folder it shows.
inline ModifiedColumn ReadModifiedColumn(QFileDialog& dialog, const QString& name)
{
    ModifiedColumn column;
    auto* tree = dialog.findChild<QTreeView*>();
    if (!tree)
        return column;
    dialog.setViewMode(QFileDialog::Detail);
    QAbstractItemModel* model = tree->model();
    WaitUntil(
        [&] {
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
                if (model->index(row, 0, tree->rootIndex()).data().toString() == name) {
                    column.date = model->index(row, 3, tree->rootIndex()).data().toString();
                    return true;
                }
            }
            return false;
        },
        10000);
    QHeaderView* header = tree->header();
    column.label = model->headerData(3, Qt::Horizontal).toString();
    column.sectionWidth = header->sectionSize(3);
    column.labelWidth = header->fontMetrics().horizontalAdvance(column.label);
    return column;
}

// The column as a French user must see it for an entry dated 18 December
// 2026: the date in French ("déc.", not "Dec"), the label whole.
inline void ExpectFrenchFor18December2026(const ModifiedColumn& column)
{
    EXPECT_TRUE(column.date.contains(QStringLiteral("déc.")) || column.date.contains(QStringLiteral("18/12/2026")))
        << column.date.toStdString();
    EXPECT_FALSE(column.date.contains(QStringLiteral("Dec"))) << column.date.toStdString();
    EXPECT_EQ(column.label, QStringLiteral("Dernière modification"));
    EXPECT_GE(column.sectionWidth, column.labelWidth) << column.label.toStdString();
}
