// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The help as the user opens it: every Help button (and the main window's
// Help) opens, with the desktop's handler, the page of its own window in
// the language in force, from the help pages laid out with the programs.
// The desktop's handler is the only fake: a recording URL opener.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "TestEnv.h"
#include "app/frame/HelpPages.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/ResourceModule.h"
#include "platform/resources/Resources.h"
#include "platform/system/DesktopHelpViewer.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/mock/FakeUrlOpener.h"

namespace {

class HelpPagesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        // The build's program folder, laid out like an installation.
        ASSERT_TRUE(RegistryStore(RegistryHive::LocalMachine)
                        .WriteString(kSettingsKey, QStringLiteral("InstallDir"), QStringLiteral(ORVELA_INSTALL_TREE)));
        m_previousOpener = SetCurrentUrlOpener(m_opener);
        m_previousViewer = SetCurrentHelpViewer(std::make_shared<DesktopHelpViewer>());
        InstallHelpHook();
    }
    void TearDown() override
    {
        ResourceDialog::SetHelpHook({});
        SetCurrentHelpViewer(m_previousViewer);
        SetCurrentUrlOpener(m_previousOpener);
        UseEnglishResources();
    }

    // The dialogs with a Help button, by their templates.
    static QList<int> DialogsWithHelp()
    {
        QList<int> ids;
        for (int id : EnglishResources()->DialogIds()) {
            const ResDialog* dialog = EnglishResources()->Dialog(id);
            if (dialog->Control(IDHELP) || dialog->Control(IDC_HELP_BUTTON))
                ids << id;
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static QString ReadPage(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The page last opened, checked to be a help page of the language that
    // names the window in its title; returns its text.
    QString ExpectPageOpened(const QString& language, const QString& name, const QString& title)
    {
        if (m_opener->Opened().isEmpty()) {
            ADD_FAILURE() << "no page opened";
            return QString();
        }
        const QUrl url = m_opener->Opened().last();
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        const QString expected = QStringLiteral(ORVELA_INSTALL_TREE "/Help/") + language + "/" + name;
        EXPECT_EQ(url.toLocalFile(), expected);
        const QString text = ReadPage(url.toLocalFile());
        EXPECT_TRUE(text.contains(QString("<html lang=\"%1\">").arg(language == "french" ? "fr" : "en")))
            << expected.toStdString();
        const QRegularExpressionMatch heading = QRegularExpression("<h1>(.*)</h1>").match(text);
        EXPECT_TRUE(heading.hasMatch()) << expected.toStdString();
        EXPECT_EQ(heading.captured(1), title) << expected.toStdString();
        return text;
    }

    TestEnv m_env;
    std::shared_ptr<FakeUrlOpener> m_opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<IUrlOpener> m_previousOpener;
    std::shared_ptr<IHelpViewer> m_previousViewer;
};

TEST_F(HelpPagesTest, EveryHelpButtonOpensThePageOfItsWindowInBothLanguages)
{
    const QList<int> dialogs = DialogsWithHelp();
    ASSERT_GE(dialogs.size(), 10);
    for (const QString language : {"english", "french"}) {
        SCOPED_TRACE(language.toStdString());
        WriteProfileString(Setting::Language, language);
        if (language == "french") {
            ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
        }
        for (int id : dialogs) {
            SCOPED_TRACE(id);
            // The dialog's Help button, clicked, and F1.
            ResourceDialog dialog(id);
            dialog.SetHelpButton(dialog.Item(IDC_HELP_BUTTON) ? IDC_HELP_BUTTON : IDHELP);
            dialog.show();
            const qsizetype before = m_opener->Opened().size();
            QTest::mouseClick(dialog.Item<QAbstractButton>(dialog.Item(IDC_HELP_BUTTON) ? IDC_HELP_BUTTON : IDHELP),
                              Qt::LeftButton);
            QTest::keyClick(&dialog, Qt::Key_F1);
            ASSERT_EQ(m_opener->Opened().size(), before + 2) << m_env.MessageBoxLines().join('\n').toStdString();
            EXPECT_EQ(m_opener->Opened()[before], m_opener->Opened()[before + 1]);
            const QString page = ExpectPageOpened(language, QString::number(id) + ".html", dialog.windowTitle());
            // The start page leads to every window's page.
            EXPECT_TRUE(ReadPage(QStringLiteral(ORVELA_INSTALL_TREE "/Help/") + language + "/index.html")
                            .contains(QString("href=\"%1.html\"").arg(id)));
            EXPECT_TRUE(page.contains("href=\"index.html\""));
        }
        // The main window's Help (the menu, F1, the tray, the About box).
        OpenHelpPage(nullptr, 0);
        ExpectPageOpened(language, "index.html", language == "french" ? "Aide d'Orvela" : "Orvela Help");
    }
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

// A help page that is not there (here: a language without pages) is said,
// not passed over in silence.
TEST_F(HelpPagesTest, APageThatIsNotThereIsReported)
{
    WriteProfileString(Setting::Language, "german");
    OpenHelpPage(nullptr, 0);
    ResourceDialog dialog(IDD_SETTINGS);
    dialog.SetHelpButton(IDC_HELP_BUTTON);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_TRUE(m_opener->Opened().isEmpty());
    EXPECT_EQ(m_env.MessageBoxLines(),
              QStringList(
                  {"Orvela|warning|The help page could not be opened: " ORVELA_INSTALL_TREE "/Help/german/index.html",
                   "Orvela|warning|The help page could not be opened: " ORVELA_INSTALL_TREE "/Help/german/1014.html"}))
        << m_env.MessageBoxLines().join('\n').toStdString();
}

} // namespace
