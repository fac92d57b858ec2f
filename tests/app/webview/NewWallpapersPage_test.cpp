// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The new-wallpapers window's web page on the real web engine, served by a
// local server: the page's script cannot open the user's browser by itself
// (on load), a click of the user on a link to a new window does.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineView>

#include "app/webview/WebEngineBrowser.h"
#include "platform/resources/Resources.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestWait.h"

namespace {

// The web engine starts once per process and keeps the language it started
// with (ctest runs each test in a process of its own).
bool g_engineStarted = false;

TEST(NewWallpapersPage, OnlyTheUsersClickOpensABrowserWindow)
{
    g_engineStarted = true;
    TestEnv env;
    const std::string page =
        "<html><body style='margin:0'>"
        "<a href='http://127.0.0.1:1/clicked' target='_blank' "
        "style='display:block;width:300px;height:200px;background:#888'>new wallpapers</a>"
        "<script>window.open('http://127.0.0.1:1/onload'); window.open('http://127.0.0.1:1/onload2');</script>"
        "</body></html>";
    TestHttpServer server([&](const std::string&) -> TestHttpServer::Reply {
        return {TestHttpServer::Answer("200 OK", page, "Content-Type: text/html\r\n")};
    });
    auto opener = std::make_shared<FakeUrlOpener>();
    const std::shared_ptr<IUrlOpener> previous = SetCurrentUrlOpener(opener);

    {
        // Made through the module's own entry, as the program makes it.
        const std::unique_ptr<CWebEngineBrowser> owner(
            static_cast<CWebEngineBrowser*>(OrvelaCreateWebBrowser(nullptr)));
        CWebEngineBrowser& browser = *owner;
        browser.resize(400, 300);
        browser.show();
        bool loaded = false;
        QObject::connect(browser.View(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
        browser.Navigate(QUrl(server.Url("/page")));
        EXPECT_EVENTUALLY(loaded, 30000);
        // The script has run once the page answers a script of ours.
        bool answered = false;
        browser.View()->page()->runJavaScript(QStringLiteral("1"), [&](const QVariant&) { answered = true; });
        EXPECT_EVENTUALLY(answered, 30000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opener->Opened().isEmpty()) << "the page opened a window by itself";

        QWidget* surface = browser.View()->focusProxy() ? browser.View()->focusProxy() : browser.View();
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
        EXPECT_EVENTUALLY(!opener->Opened().isEmpty(), 30000);
        EXPECT_EQ(opener->Opened(), QList<QUrl>{QUrl("http://127.0.0.1:1/clicked")});
    }
    SetCurrentUrlOpener(previous);
}

TEST(NewWallpapersPage, TheEngineSpeaksTheLanguageInForceWhenItStarts)
{
    // The user switched to French before the window opened: the engine's
    // own pages (an error page) and the language it asks the site for are
    // French.
    if (g_engineStarted)
        GTEST_SKIP() << "the web engine already started in this process";
    g_engineStarted = true;
    TestEnv env;
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    TestHttpServer server([&](const std::string&) -> TestHttpServer::Reply {
        return {TestHttpServer::Answer("200 OK", "<html><body>page</body></html>", "Content-Type: text/html\r\n")};
    });
    {
        const std::unique_ptr<CWebEngineBrowser> browser(
            static_cast<CWebEngineBrowser*>(OrvelaCreateWebBrowser(nullptr)));
        browser->resize(400, 300);
        browser->show();
        std::optional<bool> loaded;
        QObject::connect(browser->View(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
        browser->Navigate(QUrl(server.Url("/page")));
        EXPECT_EVENTUALLY(loaded.has_value(), 30000);
        const std::vector<std::string> requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_NE(QString::fromStdString(requests.front()).indexOf(QRegularExpression("\r\nAccept-Language: fr")), -1)
            << requests.front();

        // Nothing listens on port 1: the engine shows its error page.
        loaded.reset();
        browser->Navigate(QUrl("http://127.0.0.1:1/"));
        EXPECT_EVENTUALLY(loaded.has_value(), 30000);
        QString text;
        bool read = false;
        browser->View()->page()->toPlainText([&](const QString& plain) {
            text = plain;
            read = true;
        });
        EXPECT_EVENTUALLY(read, 30000);
        EXPECT_TRUE(text.contains("inaccessible")) << text.toStdString();
    }
    UseEnglishResources();
}

} // namespace
