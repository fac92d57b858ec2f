// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The About box as the user sees it: version, links that open the maker's
// pages through the URL opener, the help's start page on F1, and the French
// texts when the French resources are in force.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>

#include "OrvelaResourceIds.h"
#include "app/dialogs/program/AboutDialog.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/ui/PZHyperLinkCtrl.h"
#include "platform/resources/Resources.h"
#include "tests/app/ui/ToolDialogsDriver.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"

namespace {

const QString kMakerUrl = QStringLiteral("http://www.kestrune.example/");
const QString kProductUrl = QStringLiteral("http://www.kestrune.example/desktop-applications/orvela/");

// Fixture that swaps the process-wide URL opener, help viewer and help hook for recording fakes,
// so a test can read back what the dialog asked for without a browser or help window opening.
class AboutDialogTest : public ::testing::Test
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        // The setter hands back the opener that was in force. It is kept, like the help viewer
        // below, so that TearDown can put it back.
        m_previousOpener = SetCurrentUrlOpener(m_opener);
        m_previousHelp = SetCurrentHelpViewer(m_help);
        // The help hook the program installs at start.
        ResourceDialog::SetHelpHook([](int context) { ShowHelp(context); });
    }
    // These settings outlive a single test, so each is undone here. The switch to English matters
    // after the French test, whose resources would otherwise still be in force for the next one.
    void TearDown() override
    {
        ResourceDialog::SetHelpHook({});
        UseEnglishResources();
        SetCurrentHelpViewer(m_previousHelp);
        SetCurrentUrlOpener(m_previousOpener);
    }

    // ASSERT_TRUE needs a function returning void. On a null link it leaves only this helper; the
    // calling test carries on, which is why the tests check the links themselves first.
    static void ClickLinkText(CPZHyperLinkCtrl* link)
    {
        ASSERT_TRUE(link);
        // The point is 3 pixels in from the left edge and halfway down, so the click lands near
        // the start of the text and not in the middle of the control.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, link->height() / 2));
    }

    TestEnv m_env;
    // Shared with the opener slot filled in SetUp, so the test reads the same object that receives
    // the dialog's requests.
    std::shared_ptr<FakeUrlOpener> m_opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<IUrlOpener> m_previousOpener;
    std::shared_ptr<FakeHelpViewer> m_help = std::make_shared<FakeHelpViewer>();
    std::shared_ptr<IHelpViewer> m_previousHelp;
};

TEST_F(AboutDialogTest, ShowsVersionAndOpensTheTwoPages)
{
    CAboutDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Orvela"));
    EXPECT_EQ(dialog.Item<QLabel>(IDC_VERSION)->text(), QStringLiteral("Version 1.00 beta 7"));
    EXPECT_TRUE(dialog.Item<QLabel>(IDC_WARNING)->text().startsWith(QStringLiteral("Warning: this")));

    CPZHyperLinkCtrl* maker = dialog.MakerLink();
    CPZHyperLinkCtrl* product = dialog.ProductLink();
    ASSERT_TRUE(maker && product);
    EXPECT_EQ(dialog.Item(IDC_MAKER_LINK), maker);
    EXPECT_EQ(maker->text(), QStringLiteral("Kestrune's website"));
    EXPECT_EQ(product->text(), QStringLiteral("Product's website"));
    // The tooltips show the addresses, not the texts.
    EXPECT_EQ(maker->toolTip(), kMakerUrl);
    EXPECT_EQ(product->toolTip(), kProductUrl);

    // Clicked in the opposite order to the checks above: the recorded list must be product, then
    // maker, which shows that each link opens its own address.
    ClickLinkText(product);
    ClickLinkText(maker);
    EXPECT_EQ(m_opener->Opened(), (QList<QUrl>{QUrl(kProductUrl), QUrl(kMakerUrl)}));
    EXPECT_TRUE(maker->GetVisited());
}

TEST_F(AboutDialogTest, TheLinksAreReachedWithTabAndFollowedWithEnterOrSpace)
{
    CAboutDialog dialog;
    dialog.show();
    // Qt reports no focus widget until one of the application's windows is active, so the Tab
    // steps below depend on this activation and on the wait for it.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CPZHyperLinkCtrl* maker = dialog.MakerLink();
    CPZHyperLinkCtrl* product = dialog.ProductLink();
    ASSERT_TRUE(maker && product);

    // Tab goes round the dialog's controls: the maker's link, then the
    // product's, each in its turn.
    auto tabTo = [&dialog](QWidget* target) {
        // Each Tab goes to whichever widget has the focus, or to the dialog when none has. The
        // limit of 10 makes a link outside the tab order fail the test instead of looping for
        // ever.
        for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(maker));
    // In a QDialog an Enter key that the focused widget leaves unhandled presses the default
    // button, so the link has to consume it for the dialog to stay open.
    QTest::keyClick(maker, Qt::Key_Return);
    EXPECT_EQ(m_opener->Opened(), QList<QUrl>{QUrl(kMakerUrl)});
    EXPECT_TRUE(dialog.isVisible()) << "Enter on the link ran the dialog's default button";
    EXPECT_TRUE(maker->GetVisited());
    QTest::keyClick(maker, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), product);
    QTest::keyClick(product, Qt::Key_Space);
    EXPECT_EQ(m_opener->Opened(), (QList<QUrl>{QUrl(kMakerUrl), QUrl(kProductUrl)}));

    // Assistive technology sees links that it can follow.
    for (CPZHyperLinkCtrl* link : {maker, product}) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(link);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->role(), QAccessible::Link);
        EXPECT_EQ(node->text(QAccessible::Name), link->text());
        EXPECT_TRUE(node->state().focusable);
        ASSERT_TRUE(node->actionInterface());
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Return and Space have already opened one page each, so the press action must bring the count
    // from 2 to 3.
    QAccessible::queryAccessibleInterface(product)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_opener->Opened().size(), 3);
}

TEST_F(AboutDialogTest, TheAddressesAreOnTheWebServerOfTheSettings)
{
    // Set before the dialog is built, so its links are made with this server. The port is kept and
    // only the path differs between the two addresses.
    SetWebServer("127.0.0.1:8123");
    CAboutDialog dialog;
    dialog.show();
    ASSERT_TRUE(dialog.MakerLink() && dialog.ProductLink());
    EXPECT_EQ(dialog.MakerLink()->toolTip(), "http://127.0.0.1:8123/");
    EXPECT_EQ(dialog.ProductLink()->toolTip(), "http://127.0.0.1:8123/desktop-applications/orvela/");
    ClickLinkText(dialog.ProductLink());
    EXPECT_EQ(m_opener->Opened(), QList<QUrl>{QUrl("http://127.0.0.1:8123/desktop-applications/orvela/")});
}

TEST_F(AboutDialogTest, F1OpensTheHelpAtItsStartAndOkCloses)
{
    CAboutDialog dialog;
    dialog.show();
    EXPECT_FALSE(dialog.Item(IDHELP)) << "no Help button";
    // The key travels through the hook installed in SetUp to ShowHelp, and the fake viewer records
    // the context it is given; 0 stands for the start page.
    QTest::keyClick(&dialog, Qt::Key_F1);
    const QList<FakeHelpViewer::Call> calls = m_help->Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].context, 0);
    ClickId(&dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(AboutDialogTest, FrenchTextsComeFromTheFrenchLibraryButTheVersionStays)
{
    QString error;
    // Loaded before the dialog is constructed, since the texts are checked on a dialog created
    // with French in force.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc"), &error))
        << error.toStdString();
    CAboutDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("À propos d'Orvela"));
    EXPECT_EQ(dialog.MakerLink()->text(), QStringLiteral("Site web de Kestrune"));
    EXPECT_EQ(dialog.MakerLink()->toolTip(), kMakerUrl);
    EXPECT_TRUE(dialog.Item<QLabel>(IDC_WARNING)->text().startsWith(QStringLiteral("Avertissement")));
    EXPECT_EQ(dialog.Item<QLabel>(IDC_VERSION)->text(), QStringLiteral("Version 1.00 beta 7"));
}

TEST_F(AboutDialogTest, FrameHookRunsTheBoxModally)
{
    FrameDialogs hooks;
    InstallAboutDialogHook(hooks);
    ASSERT_TRUE(hooks.runAbout);
    CMainFrame frame(m_engineState);
    ModalDriver driver;
    // Queued before the box is run, because a modal call returns only once its window closes.
    // Without this Escape the test would hang in runAbout.
    driver.Then([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
    hooks.runAbout(frame);
    // Shows that the queued step really ran, so a hook that returned without opening a window
    // would fail here.
    EXPECT_TRUE(driver.AllUsed());
    EXPECT_EQ(driver.titles, QStringList{"About Orvela"});
}

} // namespace
