// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The "Check for updates" dialog against a download server of the test's own:
// each result state, the auto-close countdown and a close during a stalled
// download.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "PollmateResourceIds.h"
#include "engine/settings/Settings.h"
#include "lib/ui/PZHyperLinkCtrl.h"
#include "platform/core/HttpClient.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestWait.h"
#include "utilities/pollmate/PollmateDlg.h"

namespace {

// Runs CPollmateDlg against a local HTTP server whose behaviour is picked by the path in
// params.checkUrl: a newer version, the same version, a stall, an endless trickle or a 404. The
// fixture points the program's download server at it and fills the parameters that would come from
// the command line. A test then sets checkUrl, shows the dialog and waits for State() to reach the
// expected result before it reads texts, links and buttons. The download server, the HTTP deadline
// and the resource language are set outside the dialog, so they must be in place before it is
// made.
const std::string kNewer = "<Versions><Product><AppVersion>2.00</AppVersion><AppVersionBeta>3</AppVersionBeta>"
                           "<ReleaseDate>2017/05/06</ReleaseDate><HomePageURL>http://home.test/new/</HomePageURL>"
                           "<DownloadURL>http://download.test/setup</DownloadURL></Product></Versions>";
// Its release date equals params.releaseDate, which makes the result "up to date". It carries no
// links, so the dialog has to keep its own.
const std::string kSame = "<Versions><Product><ReleaseDate>2015/11/10</ReleaseDate></Product></Versions>";

// Holds the server and the parameters for one test; the dialogs are locals of the tests, so they
// are destroyed before the server is.
class PollmateDialog : public ::testing::Test
{
  protected:
    PollmateDialog()
        : server([](const std::string& target) -> TestHttpServer::Reply {
              // The check URL is part of the request path, so "orvela/newer/" in a test ends up
              // here as "/newer/" in the target.
              if (target.find("/newer/") != std::string::npos)
                  return {TestHttpServer::Answer("200 OK", kNewer)};
              if (target.find("/same/") != std::string::npos)
                  return {TestHttpServer::Answer("200 OK", kSame)};
              // Announces 1000 bytes but sends only the 10 of "<Versions>", then keeps quiet, so
              // the download can neither finish nor fail at once.
              if (target.find("/stall/") != std::string::npos)
                  return {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<Versions>", true};
              // A byte every 300 ms, without end.
              if (target.find("/endless/") != std::string::npos)
                  return {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<Versions>", false, {}, 300, true};
              // "orvela/missing/" ends here. An error page alone would not make the check fail,
              // but this body holds no version answer.
              return {TestHttpServer::Answer("404 Not Found", "<html>not here</html>")};
          })
    {
        InitResources("Pollmate");
        // The server member is already built when the constructor body runs, so its address and
        // port are known here.
        SetDownloadServer(server.HostAndPort());
        params.name = "Orvela";
        params.appVersion = "1.00";
        params.appVersionBeta = "7";
        params.releaseDate = "2015/11/10";
        params.homePageUrl = "http://home.test/";
    }

    // The id must belong to a QLabel of the dialog, because the result of Item is used without a
    // test.
    QString Text(CPollmateDlg& dialog, int id) { return dialog.Item<QLabel>(id)->text(); }
    bool Shown(CPollmateDlg& dialog, int id) { return dialog.Item(id)->isVisible(); }

    // Comes before the server and the parameters, so it is set up first and taken down last.
    TestEnv env;
    TestHttpServer server;
    VersionCheckParameters params;
};

TEST_F(PollmateDialog, ANewerVersionShowsItsLinksAndFields)
{
    params.checkUrl = "orvela/newer/";
    CPollmateDlg dialog(params, AppLanguageEnglish);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Orvela : Check for updates");
    // The fields of the current version come from the parameters alone, so they are checked before
    // any answer is waited for.
    EXPECT_EQ(Text(dialog, IDC_CURRENT_VERSION), "1.00 (beta 7)");
    EXPECT_EQ(Text(dialog, IDC_CURRENT_RELEASE_DATE), "2015/11/10");
    // The answer arrives while events are being processed, so the state is polled, for at most 10
    // seconds, instead of being read once.
    ASSERT_EVENTUALLY(dialog.State() == VersionCheckNewerFound, 10000);
    EXPECT_EQ(Text(dialog, IDC_STATUS_TEXT),
              "A newer version of this program exists.  To download it, click the link below.");
    EXPECT_EQ(Text(dialog, IDC_NEW_VERSION), "2.00 (beta 3)");
    EXPECT_EQ(Text(dialog, IDC_NEW_RELEASE_DATE), "2017/05/06");
    auto* download = dialog.Item<CPZHyperLinkCtrl>(IDC_DOWNLOAD_LINK);
    auto* home = dialog.Item<CPZHyperLinkCtrl>(IDC_HOMEPAGE_LINK);
    ASSERT_TRUE(download && home);
    EXPECT_EQ(download->GetURL(), "http://download.test/setup");
    EXPECT_EQ(download->text(), "http://download.test/setup");
    EXPECT_EQ(home->GetURL(), "http://home.test/new/");
    EXPECT_FALSE(Shown(dialog, IDC_PROGRESS));
    // The two buttons change places: Cancel belongs to a running check, and OK shows once there is
    // a result.
    EXPECT_FALSE(Shown(dialog, IDCANCEL));
    EXPECT_TRUE(Shown(dialog, IDOK));
    // Pollmate's buttons are plain ones: its module goes without the
    // platform's button bitmaps.
    EXPECT_TRUE(dialog.Item<QAbstractButton>(IDOK)->icon().isNull());
    EXPECT_TRUE(dialog.Item<QAbstractButton>(IDCANCEL)->icon().isNull());
}

TEST_F(PollmateDialog, FailureAndUpToDateKeepTheCurrentLinks)
{
    const char* const couldNotVerify = "The program could not verify on the server at this moment.  The connection "
                                       "with Internet or our servers is not possible.";
    const struct
    {
        const char* checkUrl;
        VersionCheckState state;
        const char* text;
        int deadlineMs; // of the download; 0: the program's own
    } cases[] = {
        {"orvela/missing/", VersionCheckFailed, couldNotVerify, 0},
        {"orvela/same/", VersionCheckUpToDate, "No updates have been found.  You have the latest version.", 0},
        // The stall limit never comes; the check ends at the deadline.
        {"orvela/endless/", VersionCheckFailed, couldNotVerify, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkUrl);
        // Set before the dialog starts its download. The 1500 ms of the last case lie well inside
        // the 10 seconds allowed below, so the endless download fails in time.
        SetHttpDeadlineMs(c.deadlineMs);
        params.checkUrl = c.checkUrl;
        CPollmateDlg dialog(params, AppLanguageEnglish);
        dialog.show();
        EXPECT_EQ(Text(dialog, IDC_STATUS_TEXT),
                  "The program is currently checking on the Internet for a newer version.");
        // While the check runs there is no OK button yet; only the result brings it.
        EXPECT_FALSE(Shown(dialog, IDOK));
        ASSERT_EVENTUALLY(dialog.State() == c.state, 10000);
        EXPECT_EQ(Text(dialog, IDC_STATUS_TEXT), c.text);
        // Neither a failure nor the short "same" answer names a home page, so the link from the
        // parameters has to survive.
        EXPECT_EQ(dialog.Item<CPZHyperLinkCtrl>(IDC_HOMEPAGE_LINK)->GetURL(), "http://home.test/");
        EXPECT_TRUE(dialog.Item<CPZHyperLinkCtrl>(IDC_DOWNLOAD_LINK)->GetURL().isEmpty());
        // Without /autoclose the dialog stays.
        QTest::qWait(1200);
        // The wait is longer than one step of the countdown, so a countdown started by mistake
        // would already have changed the button to "Close (n)".
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Item<QAbstractButton>(IDOK)->text(), "Close");
    }
    // The deadline outlasts the dialogs, so the program's own is put back for the tests that
    // follow.
    SetHttpDeadlineMs(0);
}

// After each check the user walks the dialog with Tab: every stop is a
// control that shows and has a name, and the stops go down the dialog (left
// to right within a row) before Tab wraps to the top.
TEST_F(PollmateDialog, TabStopsOnShownNamedControlsDownTheDialog)
{
    const struct
    {
        const char* checkUrl;
        VersionCheckState state;
    } cases[] = {
        {"orvela/same/", VersionCheckUpToDate},
        {"orvela/missing/", VersionCheckFailed},
        {"orvela/newer/", VersionCheckNewerFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkUrl);
        params.checkUrl = c.checkUrl;
        CPollmateDlg dialog(params, AppLanguageEnglish);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EVENTUALLY(dialog.State() == c.state, 10000);
        // Lets events still pending from the change of state be handled before the focus is read.
        QCoreApplication::processEvents();

        // One round of Tab from the control that has the focus now.
        QList<QWidget*> stops;
        // The round ends when the focus returns to a control already seen; the limit of 20 only
        // stops a chain that never repeats.
        for (int i = 0; i < 20; ++i) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            if (stops.contains(focused))
                break;
            stops << focused;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        ASSERT_FALSE(stops.isEmpty());
        for (QWidget* stop : stops) {
            const QString which = stop->objectName() + " " + stop->metaObject()->className();
            EXPECT_TRUE(stop->isVisible() && !stop->size().isEmpty()) << which.toStdString() << " is not shown";
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop);
            ASSERT_TRUE(node);
            // The name is what a screen reader would announce. It is checked apart from the
            // visible text of a label, as one can exist without the other.
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << which.toStdString() << " has no name";
            if (auto* label = qobject_cast<QLabel*>(stop)) {
                EXPECT_FALSE(label->text().trimmed().isEmpty()) << which.toStdString() << " shows nothing";
            }
        }
        // The round starts at its topmost stop; each next stop lies below the
        // one before, or on its row further right.
        const auto place = [&dialog](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
        qsizetype top = 0;
        // Finds the index of the highest stop; with equal tops the one reached earlier stays.
        for (qsizetype i = 1; i < stops.size(); ++i) {
            if (place(stops[i]).top() < place(stops[top]).top())
                top = i;
        }
        // Tab may have started in the middle. Stops with tops 200, 20 and 100 give index 1 and
        // become 20, 100, 200, with the cyclic order unchanged.
        std::rotate(stops.begin(), stops.begin() + top, stops.end());
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QRect before = place(stops[i - 1]);
            const QRect after = place(stops[i]);
            // Two controls share a row when the centre of the later one lies within the height of
            // the earlier. With the earlier at 100 to 119, one at 105 to 120 has its centre at 112
            // and must be further right; one at 130 to 145 has it at 137 and must start below 119.
            const bool sameRow = after.center().y() >= before.top() && after.center().y() <= before.bottom();
            EXPECT_TRUE(sameRow ? after.left() > before.left() : after.top() > before.bottom())
                << stops[i - 1]->objectName().toStdString() << " at " << before.y() << " then "
                << stops[i]->objectName().toStdString() << " at " << after.y();
        }
    }
}

TEST_F(PollmateDialog, AutoCloseCountsDownOnTheCloseButton)
{
    params.checkUrl = "orvela/same/";
    params.autoClose = true;
    CPollmateDlg dialog(params, AppLanguageEnglish);
    dialog.show();
    auto* close = dialog.Item<QAbstractButton>(IDOK);
    // This wait includes the download, hence the 10 seconds; the next one covers a single step of
    // the countdown and gets 3.
    ASSERT_EVENTUALLY(close->text() == QString("Close (6)"), 10000);
    ASSERT_EVENTUALLY(close->text() == QString("Close (5)"), 3000);
    ASSERT_EVENTUALLY(!dialog.isVisible(), 10000);
    // The dialog is hidden but not destroyed, as it lives on the stack, so the button can still be
    // read. Its last text shows that the count went down to zero.
    EXPECT_EQ(close->text(), "Close (0)");
    // The countdown ends the dialog with the result of the Close button, not as a cancel.
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(PollmateDialog, ClosingDuringAStalledDownloadDoesNotWaitForIt)
{
    params.checkUrl = "orvela/stall/";
    CPollmateDlg dialog(params, AppLanguageEnglish);
    dialog.show();
    // The request is under way: the server has it and has gone quiet.
    ASSERT_EVENTUALLY(!server.Requests().empty(), 10000);
    // Started only after the server has the request, so the time measured is that of the close and
    // not of the connection.
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(dialog.Item<QAbstractButton>(IDCANCEL), Qt::LeftButton);
    // Checked straight after the click with no waiting, so the close has to take effect within the
    // click itself.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDCANCEL);
    // Well below the download's own stall time-out: the close abandoned it.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(PollmateDialog, FrenchTextsComeFromTheFrenchModule)
{
    // The French module has to be loaded before the dialog is made, as the dialog takes its texts
    // from the resources.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Pollmate.rcc")));
    params.checkUrl = "orvela/same/";
    {
        CPollmateDlg dialog(params, AppLanguageFrench);
        dialog.show();
        // The language parameter also goes into the request, so the server is asked in the
        // language that the dialog shows.
        EXPECT_TRUE(dialog.RequestUrl().contains("?language=fr&"));
        ASSERT_EVENTUALLY(dialog.State() == VersionCheckUpToDate, 10000);
        EXPECT_EQ(Text(dialog, IDC_STATUS_TEXT),
                  QString::fromUtf8("Aucune mise à jour n'a été trouvée.  Vous avez la dernière version."));
    }
    // Called after the inner block has destroyed the French dialog; the choice of resources would
    // otherwise carry over to later tests.
    UseEnglishResources();
}

} // namespace
