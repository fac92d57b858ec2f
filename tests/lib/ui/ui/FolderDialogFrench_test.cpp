// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The folder dialog in the program's language, as a French user sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include "lib/ui/PZDirDialog.h"
#include "tests/support/FileDialogLook.h"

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
    ModifiedColumn column;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        column = ReadModifiedColumn(*dialog, QStringLiteral("Mer"));
        dialog->reject();
    });
    EXPECT_FALSE(browse.DoBrowse(nullptr, QString()));
    QLocale::setDefault(before);
    QCoreApplication::removeTranslator(&qt);
    ExpectFrenchFor18December2026(column);
}

} // namespace
