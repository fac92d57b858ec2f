// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The new-wallpapers window's web page on the real web engine, served by a
// local server: the page's script cannot open the user's browser by itself
// (on load), a click of the user on a link to a new window does.
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWebEngineView>

#include "TestEnv.h"
#include "TestHttpServer.h"
#include "TestWait.h"
#include "app/webview/WebEngineBrowser.h"
#include "tests/mock/FakeUrlOpener.h"

namespace {

TEST(NewWallpapersPage, OnlyTheUsersClickOpensABrowserWindow)
{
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

} // namespace
