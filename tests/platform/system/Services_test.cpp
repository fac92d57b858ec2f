// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include "platform/system/DesktopHelpViewer.h"
#include "platform/system/DesktopUrlOpener.h"
#include "platform/system/VersionBlock.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestEnv.h"

namespace {

// The bytes of a literal with its inner zeros, without the final one.
template <size_t N> QByteArray BytesOf(const char (&text)[N])
{
    // N counts the final zero that the compiler adds, so N - 1 drops only that one: "ab\0" has N =
    // 4 and gives 3 bytes. The length must be passed, as QByteArray would otherwise stop at the
    // first inner zero.
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

// Puts a fake process starter in place for one test.
class WithFakeStarter : public ::testing::Test
{
  protected:
    void SetUp() override { previous = SetCurrentProcessStarter(starter); }
    // GoogleTest runs this even after a failed ASSERT in the test body, so the fake does not stay
    // in place for later tests.
    void TearDown() override { SetCurrentProcessStarter(previous); }

    // The detached starts are waited for on a thread: by the time a call
    // is recorded, the test may look.
    QList<FakeProcessStarter::Call> Calls() const { return starter->Calls(); }

    // Each test gets a new fixture object and with it a new starter, so the call counts below
    // start from zero.
    std::shared_ptr<FakeProcessStarter> starter = std::make_shared<FakeProcessStarter>();
    std::shared_ptr<IProcessStarter> previous;
};

TEST(UrlOpener, OutsideAddressesOpenOnlyWebPages)
{
    // An address from the program itself needs only a scheme; one from outside must also be http
    // or https and name a host. The upper-case row passes because QUrl lower-cases the scheme when
    // it parses.
    const struct
    {
        const char* url;
        bool program;
        bool outside;
    } cases[] = {
        {"https://www.example.com/wallpapers", true, true},
        {"http://example.com", true, true},
        {"HTTPS://EXAMPLE.COM/", true, true},
        {"file:///etc/passwd", true, false},
        {"mailto:someone@example.com", true, false},
        {"javascript:alert(1)", true, false},
        {"smb://server/share", true, false},
        {"http://", true, false}, // no host: no web page
        {"", false, false},
        {"no scheme at all", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(IsUrlAllowed(url, UrlOrigin::Program), c.program);
        EXPECT_EQ(IsUrlAllowed(url, UrlOrigin::Outside), c.outside);
    }
    // The fake opener applies the same rule and records only what it let through, so the refused
    // file address is absent from the list.
    FakeUrlOpener fake;
    EXPECT_FALSE(fake.OpenUrl(QUrl("file:///etc/passwd"), UrlOrigin::Outside));
    EXPECT_TRUE(fake.OpenUrl(QUrl("https://example.com"), UrlOrigin::Outside));
    EXPECT_EQ(fake.Opened(), QList<QUrl>{QUrl("https://example.com")});
}

using DesktopOpeners = WithFakeStarter;

TEST_F(DesktopOpeners, UrlsGoToXdgOpenAsOneArgument)
{
    DesktopUrlOpener opener;
    EXPECT_TRUE(opener.OpenUrl(QUrl("https://example.com/a b?x=1;y=2"), UrlOrigin::Outside));
    EXPECT_FALSE(opener.OpenUrl(QUrl("file:///etc/passwd"), UrlOrigin::Outside));
    // Still one call: the refused file address above started no process.
    ASSERT_EQ(Calls().size(), 1);
    EXPECT_EQ(Calls()[0].program, "xdg-open");
    // The blank becomes %20, while the question mark and the semicolon stay as they are within the
    // single argument.
    EXPECT_EQ(Calls()[0].arguments, QStringList{"https://example.com/a%20b?x=1;y=2"});
}

// A help page is a local HTML file, opened with the desktop's handler as a
// file address (blanks and other characters escaped); a page that is not
// there starts nothing and says so.
TEST_F(DesktopOpeners, HelpOpensItsPageWithTheDesktopsHandler)
{
    TestEnv env;
    const QString page = env.WriteFile("Help/english/Wallpaper images 1021.html", "<html></html>");
    DesktopHelpViewer viewer;

    EXPECT_TRUE(viewer.ShowHelp(page, 1021));
    EXPECT_FALSE(viewer.ShowHelp(env.Root() + "/Help/english/missing.html", 1021));
    // This folder exists, since the page was written into it, but a folder is not a page and is
    // refused as well.
    EXPECT_FALSE(viewer.ShowHelp(env.Root() + "/Help/english", 0));

    const auto c = Calls();
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].program, "xdg-open");
    EXPECT_EQ(c[0].arguments, QStringList{QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded)});
    // Spells out the escaped blanks, because the expected value above comes from QUrl itself and
    // would follow whatever encoding it produced.
    EXPECT_TRUE(c[0].arguments[0].endsWith("/Help/english/Wallpaper%20images%201021.html"));
}

// Two separate sources make the answer true, so each is switched on while the other is off, and
// the answer must fall back to false at the end. The start flag is cleared again and the previous
// control put back, as both outlive this test.
TEST(ScreensaverState, RunningWhileOurStartIsUnderWayOrTheServerSaverIsOn)
{
    auto fake = std::make_shared<FakeScreensaverControl>();
    auto previous = SetCurrentScreensaverControl(fake);
    EXPECT_FALSE(IsScreensaverRunning());
    SetScreensaverStartUnderWay(true);
    EXPECT_TRUE(IsScreensaverRunning());
    SetScreensaverStartUnderWay(false);
    fake->SetServerScreensaverOn(true);
    EXPECT_TRUE(IsScreensaverRunning());
    fake->SetServerScreensaverOn(false);
    EXPECT_FALSE(IsScreensaverRunning());
    SetCurrentScreensaverControl(previous);
}

TEST(VersionBlockParse, ReadsKeysAndRefusesDamage)
{
    const QByteArray good = BytesOf("ORVELA-VERSION-1\0FileDescription\0Orvela Screensaver\0FileVersion\0"
                                    "1.0.0.1\0\0");
    const auto block = ParseVersionBlock(good);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->Value("FileDescription"), "Orvela Screensaver");
    EXPECT_EQ(block->Value("FileVersion"), "1.0.0.1");
    // A key that the block lacks reads as an empty string and is not an error.
    EXPECT_EQ(block->Value("ProductName"), "");

    // Each row breaks one thing: no bytes at all, a magic that differs in its last character only,
    // a last value without its closing zero, and a key after which the bytes stop.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"empty", QByteArray()},
        {"other magic", BytesOf("ORVELA-VERSION-2\0\0")},
        {"no end", BytesOf("ORVELA-VERSION-1\0Key\0Value")},
        {"key without value", BytesOf("ORVELA-VERSION-1\0Key\0")},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(ParseVersionBlock(b.bytes).has_value());
    }
}

TEST(VersionBlockParse, FilesWithoutABlockGiveNothing)
{
    TestEnv env;
    // The magic appears here as plain text in a script, which must not be enough to count as a
    // block.
    const QString script = env.WriteFile("saver.scr", "#!/bin/sh\necho ORVELA-VERSION-1\n");
    const QString empty = env.WriteFile("empty.scr", "");
    // Split after \x7f because the E that follows is a hex digit and would be taken into the
    // escape. The bytes are the ELF magic and the marks for 64-bit, little-endian and version 1,
    // so the file passes for ELF at its start.
    QByteArray fakeElf = BytesOf("\x7f"
                                 "ELF\x02\x01\x01");
    fakeElf.append(200, '\xff'); // section table far outside the file
    const QString damaged = env.WriteFile("damaged.scr", fakeElf);
    // The last two paths cannot be read as files at all, one being missing and the other a folder;
    // they too must give nothing.
    for (const QString& path : {script, empty, damaged, env.Root() + "/missing.scr", env.Root()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(ReadVersionBlock(path).has_value());
    }
}

} // namespace
