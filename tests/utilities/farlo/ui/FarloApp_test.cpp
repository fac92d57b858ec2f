// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Farlo started as the uninstaller starts it, in the process of the test:
// the language of its dialog follows the user's choice in the main program,
// and the description's word where the user never chose.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "FarloResourceIds.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"
#include "utilities/farlo/FarloApp.h"

namespace {

QByteArray Description(const char* language)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UninstallInfo>\n"
                      "\t<Language>") +
           language + "</Language>\n\t<AppID>orvela</AppID>\n</UninstallInfo>\n";
}

TEST(FarloProgramLanguage, TheUsersStoredChoiceComesBeforeTheDescriptions)
{
    struct Case
    {
        const char* stored; // the main program's Language value (nullptr: never chosen)
        const char* described;
        const char* expected;
    };
    const Case kCases[] = {
        {"french", "english", "french"},
        {"english", "french", "english"},
        {"French", "english", "french"},
        {nullptr, "french", "french"},
        {nullptr, "english", "english"},
        // A word the main program never writes leaves the description's.
        {"klingon", "french", "french"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " / " + c.described);
        TestEnv env;
        auto opener = std::make_shared<FakeUrlOpener>();
        const auto previous = SetCurrentUrlOpener(opener);
        SetWebServer("feedback.test");
        if (c.stored) {
            ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteString(kSettingsKey, "Language", c.stored));
        }
        const QString description = env.WriteFile("Orvela/Uninstall.xml", Description(c.described));

        // The user keeps the feedback box checked and goes on without reinstalling.
        bool answered = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* shell = qobject_cast<ResourceDialog*>(dialog);
            ASSERT_NE(shell, nullptr);
            shell->Item<QAbstractButton>(IDC_SEND_FEEDBACK)->setChecked(true);
            QTest::mouseClick(shell->Item<QAbstractButton>(IDC_CONTINUE_NO_REINSTALL), Qt::LeftButton);
            answered = true;
        });
        CFarloApp app;
        EXPECT_EQ(app.InitInstance("/udescfilepath \"" + description + "\""), 0);
        app.ExitInstance();
        EXPECT_TRUE(answered);
        EXPECT_EQ(app.french, QString(c.expected) == "french");
        ASSERT_EQ(opener->Opened().size(), 1);
        EXPECT_TRUE(opener->Opened()[0].toString().endsWith(QString("&lang=") + c.expected))
            << opener->Opened()[0].toString().toStdString();
        SetCurrentUrlOpener(previous);
    }
}

} // namespace
