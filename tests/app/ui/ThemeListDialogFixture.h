// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// What the tests of the wallpaper images and effects dialogs share: the
// private environment with the program's resources, a fake help viewer, and
// the user's ways of driving a theme-list dialog (choosing the list, clicking
// rows and buttons, resizing, answering a window that runs its own loop).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/ThemeListEditDialog.h"
#include "engine/settings/ProductFolders.h"
#include "engine/wallpapers/EngineState.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kWaitMs = 15000;
const QString kSaveFailed = QStringLiteral("Error|error|The wallpaper theme list could not be saved.");

// Runs `act` on the first widget that `find` returns, as soon as one shows
// (menus and dialogs that run their own loop). Gives up after a deadline,
// closing whatever popup is up so that no loop is left open.
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(kWaitMs);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act, deadline] {
        if (QWidget* widget = find()) {
            timer->stop();
            timer->deleteLater();
            act(widget);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected window never showed";
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    });
    timer->start();
}

// Resizes a window and waits until the resize has reached it.
inline void ResizeWindow(QWidget* window, QSize size)
{
    window->resize(size);
    const QSize expected = size.expandedTo(window->minimumSize());
    WaitUntil([&] { return window->size() == expected; }, kWaitMs);
}

class ThemeListDialogTest : public ::testing::Test
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        m_previousHelp = SetCurrentHelpViewer(m_help);
    }

    void TearDown() override
    {
        m_engineState.Wallpapers().Reset();
        ResourceDialog::SetHelpHook({});
        UseEnglishResources();
        SetCurrentHelpViewer(m_previousHelp);
    }

    static QString ListFile(const QString& list, const QString& file)
    {
        return GetWallpaperThemeListFolder(list) + "/" + file;
    }

    static ReportListView* EntryRows(const CThemeListEditDialog& dialog) { return dialog.findChild<ReportListView*>(); }
    static QComboBox* Lists(const CThemeListEditDialog& dialog)
    {
        return dialog.Item<QComboBox>(IDC_EDITED_THEME_LIST);
    }
    static QPushButton* Button(const CThemeListEditDialog& dialog, int id) { return dialog.Item<QPushButton>(id); }

    // A click on a row as the user clicks; Ctrl adds to the selection.
    static void ClickRow(CThemeListEditDialog& dialog, int row, Qt::KeyboardModifiers modifiers = {})
    {
        ReportListView* rows = EntryRows(dialog);
        ASSERT_TRUE(rows);
        QTreeWidgetItem* item = rows->topLevelItem(row);
        ASSERT_TRUE(item);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, modifiers, rows->visualItemRect(item).center());
    }

    static void Click(CThemeListEditDialog& dialog, int id)
    {
        QPushButton* button = Button(dialog, id);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << "button " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Chooses the list with the keyboard, as the user does.
    static void ChooseList(CThemeListEditDialog& dialog, const QString& name)
    {
        QComboBox* combo = Lists(dialog);
        ASSERT_TRUE(combo);
        const int target = combo->findText(name);
        ASSERT_GE(target, 0) << name.toStdString();
        combo->setFocus();
        while (combo->currentIndex() != target)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }

    TestEnv m_env;
    std::shared_ptr<FakeHelpViewer> m_help = std::make_shared<FakeHelpViewer>();
    std::shared_ptr<IHelpViewer> m_previousHelp;
};

} // namespace
