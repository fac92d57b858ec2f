// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The help as the user opens it: every Help button (and the main window's
// Help) opens, with the desktop's handler, the page of its own window in
// the language in force, from the help pages laid out with the programs.
// The desktop's handler is the only fake: a recording URL opener, or an
// xdg-open of the test's own on PATH that fails the way it does on a desktop
// without a web browser.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "OrvelaResourceIds.h"
#include "app/dialogs/themelists/ManageThemeListsDialog.h"
#include "app/frame/HelpPages.h"
#include "app/wizard/NewInstallDialog.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/ResourceModule.h"
#include "platform/resources/Resources.h"
#include "platform/system/DesktopHelpViewer.h"
#include "platform/system/DesktopUrlOpener.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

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
        if (HelpWindow::Instance())
            delete HelpWindow::Instance();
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

    // Every dialog the user can meet: the templates that are windows of
    // their own (not pages inside another window).
    static QList<int> AllDialogs()
    {
        QList<int> ids;
        for (int id : EnglishResources()->DialogIds()) {
            const ResDialog* dialog = EnglishResources()->Dialog(id);
            if (!dialog->caption.isEmpty() && !dialog->HasStyle(QStringLiteral("CHILD")))
                ids << id;
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // An xdg-open of the test's own, first on PATH: it notes the address it
    // was given and ends with `status`.
    void PutXdgOpenOnPath(int status)
    {
        const QString script = m_env.WriteFile(
            "bin/xdg-open",
            QString("#!/bin/sh\necho \"$1\" >> '%1'\n%2exit %3\n")
                .arg(XdgOpenLog(),
                     status == 0 ? QString() : "echo \"xdg-open: no method available for opening '$1'\" >&2\n")
                .arg(status)
                .toUtf8());
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_env.Set("PATH", m_env.Root() + "/bin:" + qEnvironmentVariable("PATH"));
        SetCurrentUrlOpener(std::make_shared<DesktopUrlOpener>());
        InstallHelpViewer();
    }
    QString XdgOpenLog() const { return m_env.Root() + "/xdg-open.log"; }
    QStringList XdgOpenCalls() const
    {
        const QString text = ReadPage(XdgOpenLog());
        return text.isEmpty() ? QStringList() : text.trimmed().split('\n');
    }

    static QList<HelpWindow*> HelpWindows()
    {
        QList<HelpWindow*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<HelpWindow*>(widget); window && window->isVisible())
                windows << window;
        }
        return windows;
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

// F1 opens help in every dialog: the dialog's own page, else the start
// page (the theme-list manager has none of its own).
TEST_F(HelpPagesTest, F1InEveryDialogOpensAPage)
{
    WriteProfileString(Setting::Language, "english");
    const QList<int> dialogs = AllDialogs();
    ASSERT_TRUE(dialogs.contains(IDD_MANAGE_THEME_LISTS));
    for (int id : dialogs) {
        SCOPED_TRACE(id);
        ResourceDialog dialog(id);
        dialog.show();
        const qsizetype before = m_opener->Opened().size();
        QTest::keyClick(&dialog, Qt::Key_F1);
        ASSERT_EQ(m_opener->Opened().size(), before + 1) << m_env.MessageBoxLines().join('\n').toStdString();
        const QString own = QString::number(id) + ".html";
        const bool hasOwn = QFileInfo::exists(QStringLiteral(ORVELA_INSTALL_TREE "/Help/english/") + own);
        if (hasOwn)
            ExpectPageOpened("english", own, dialog.windowTitle());
        else
            ExpectPageOpened("english", "index.html", "Orvela Help");
    }

    // The theme-list manager as the user opens it, F1 pressed in its list.
    CScreensaverManager screensavers;
    CManageThemeListsDialog manager(screensavers, CManageThemeListsDialog::kModeWallpaper, QString());
    manager.show();
    const qsizetype before = m_opener->Opened().size();
    auto* list = manager.findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_F1);
    ASSERT_EQ(m_opener->Opened().size(), before + 1);
    ExpectPageOpened("english", "index.html", "Orvela Help");

    // The first-run wizard, F1 pressed on one of its pages.
    CNewInstallDialog wizard;
    wizard.show();
    auto* page = wizard.findChild<ResourceDialog*>();
    ASSERT_NE(page, nullptr);
    QTest::keyClick(page, Qt::Key_F1);
    ASSERT_EQ(m_opener->Opened().size(), before + 2);
    ExpectPageOpened("english", "index.html", "Orvela Help");
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty()) << m_env.MessageBoxLines().join('\n').toStdString();
}

// A desktop without a web browser: xdg-open finds no program for the page
// and ends with 3. Help then shows the page in the program's own window, one
// window for every request, with working links between the pages.
TEST_F(HelpPagesTest, WithoutABrowserHelpShowsThePageInItsOwnWindow)
{
    ASSERT_NO_FATAL_FAILURE(PutXdgOpenOnPath(3));
    for (const QString language : {"english", "french"}) {
        SCOPED_TRACE(language.toStdString());
        WriteProfileString(Setting::Language, language);
        if (language == "french") {
            ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
        }
        const QString index = language == "french" ? "Aide d'Orvela" : "Orvela Help";

        // The main window's Help.
        const qsizetype calls = XdgOpenCalls().size();
        OpenHelpPage(nullptr, 0);
        ASSERT_EVENTUALLY(HelpWindows().size() == 1 && HelpWindows()[0]->windowTitle() == index, 20000);
        HelpWindow* window = HelpWindows()[0];
        EXPECT_TRUE(window->toPlainText().contains(index));
        // The desktop was asked first.
        ASSERT_EQ(XdgOpenCalls().size(), calls + 1);
        EXPECT_EQ(QUrl(XdgOpenCalls().last()).toLocalFile(),
                  QStringLiteral(ORVELA_INSTALL_TREE "/Help/") + language + "/index.html");

        // A dialog's F1: its page, in the same window.
        ResourceDialog dialog(IDD_SETTINGS);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1);
        const QString settingsTitle = dialog.windowTitle();
        ASSERT_EVENTUALLY(HelpWindows().size() == 1 && HelpWindows()[0]->documentTitle().startsWith(settingsTitle),
                          20000);
        EXPECT_EQ(HelpWindows()[0], window) << "a second help window";
        EXPECT_TRUE(window->toPlainText().contains(settingsTitle));
        dialog.close();

        // The link at the top of the page leads back to the start page.
        QTextCursor link = window->document()->find(index);
        ASSERT_FALSE(link.isNull());
        ASSERT_TRUE(link.charFormat().isAnchor());
        QTextCursor inside(window->document());
        inside.setPosition((link.selectionStart() + link.selectionEnd()) / 2);
        const QPoint at = window->cursorRect(inside).center();
        QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EVENTUALLY(window->windowTitle() == index, 5000);
        EXPECT_EQ(window->source(),
                  QUrl::fromLocalFile(QStringLiteral(ORVELA_INSTALL_TREE "/Help/") + language + "/index.html"));
    }
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty()) << m_env.MessageBoxLines().join('\n').toStdString();
}

// Where the desktop's browser opens the page, it is the only one that shows
// it.
TEST_F(HelpPagesTest, ABrowserThatOpensThePageShowsItAlone)
{
    ASSERT_NO_FATAL_FAILURE(PutXdgOpenOnPath(0));
    WriteProfileString(Setting::Language, "english");
    OpenHelpPage(nullptr, 0);
    ASSERT_EVENTUALLY(XdgOpenCalls().size() == 1, 20000);
    EXPECT_EQ(QUrl(XdgOpenCalls().last()).toLocalFile(),
              QStringLiteral(ORVELA_INSTALL_TREE "/Help/english/index.html"));
    EXPECT_FALSE(WaitUntil([] { return !HelpWindows().isEmpty(); }, 1500)) << "the page was shown twice";
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

} // namespace
