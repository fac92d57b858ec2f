// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The uninstall options dialog driven as a user would: only the two
// "Continue uninstalling" buttons end it, and only the second one acts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "FarloResourceIds.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"
#include "utilities/farlo/FarloDlg.h"

namespace {

class FarloDialog : public ::testing::Test
{
  protected:
    FarloDialog()
    {
        InitResources("Farlo");
        previousOpener = SetCurrentUrlOpener(opener);
        SetWebServer("feedback.test");
        QDir().mkpath(userFolder);
        QFile f(userFolder + "/settings.txt");
        f.open(QIODevice::WriteOnly);
        info.appDataFolders = {"Orvela"};
        info.AppID = "orvela-free";
    }
    ~FarloDialog() override { SetCurrentUrlOpener(previousOpener); }

    void Click(CFarloDlg& dialog, int id)
    {
        auto* button = dialog.Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TestEnv env;
    QString userFolder = env.DataHome() + "/Kestrune/Orvela";
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<IUrlOpener> previousOpener;
    CUninstallInfo info;
};

TEST_F(FarloDialog, OpensWithFeedbackCheckedAndTheLongText)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    EXPECT_TRUE(dialog.Item<QAbstractButton>(IDC_SEND_FEEDBACK)->isChecked());
    EXPECT_FALSE(dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->isChecked());
    EXPECT_TRUE(dialog.Item<QLabel>(IDC_REINSTALL_TEXT)->text().startsWith("I am uninstalling"));
}

TEST_F(FarloDialog, KeysAndTheCloseBoxLeaveItOpen)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&dialog, key);
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(dialog.isVisible());
}

// Enter on whatever has the focus, each button included, ends nothing and
// erases nothing, even with the erase box checked: a button in a dialog would
// otherwise take Enter as its own click.
TEST_F(FarloDialog, EnterOnAnyControlLeavesItOpenAndErasesNothing)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
    for (int id : {IDC_CONTINUE_REINSTALL, IDC_CONTINUE_NO_REINSTALL, IDC_ERASE_DATA, IDC_SEND_FEEDBACK}) {
        auto* control = dialog.Item<QAbstractButton>(id);
        ASSERT_NE(control, nullptr) << id;
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control) << id;
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(control, key);
            EXPECT_TRUE(dialog.isVisible()) << id << " " << key;
        }
    }
    EXPECT_TRUE(dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->isChecked());
    EXPECT_TRUE(QFileInfo::exists(userFolder + "/settings.txt"));
    EXPECT_TRUE(opener->Opened().isEmpty());
}

TEST_F(FarloDialog, ReinstallLaterChangesNothing)
{
    CFarloDlg dialog(info, false);
    dialog.show();
    dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(true);
    Click(dialog, IDC_CONTINUE_REINSTALL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_TRUE(QFileInfo::exists(userFolder + "/settings.txt"));
    EXPECT_TRUE(opener->Opened().isEmpty());
}

TEST_F(FarloDialog, NoReinstallCarriesOutTheCheckedOptions)
{
    const struct
    {
        bool erase;
        bool feedback;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("erase %1 feedback %2").arg(c.erase).arg(c.feedback).toStdString());
        QDir().mkpath(userFolder);
        const int openedBefore = int(opener->Opened().size());
        CFarloDlg dialog(info, true);
        dialog.show();
        dialog.Item<QAbstractButton>(IDC_ERASE_DATA)->setChecked(c.erase);
        dialog.Item<QAbstractButton>(IDC_SEND_FEEDBACK)->setChecked(c.feedback);
        Click(dialog, IDC_CONTINUE_NO_REINSTALL);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(QFileInfo::exists(userFolder), !c.erase);
        ASSERT_EQ(opener->Opened().size(), openedBefore + (c.feedback ? 1 : 0));
        if (c.feedback) {
            EXPECT_EQ(opener->Opened().last().toString(),
                      "http://feedback.test/productfeedback/?action=uninstall&productid=orvela-free&lang=french");
        }
    }
}

} // namespace
