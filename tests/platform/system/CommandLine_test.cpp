// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include "platform/system/CommandLine.h"

namespace {

struct SplitCase
{
    const char* line;
    QStringList expected;
};

TEST(CommandLine, SplitsByTheWindowsRules)
{
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"\"C:/Program Files/Saver.scr\" /s", {"C:/Program Files/Saver.scr", "/s"}},
        {"\"/opt/my savers/a.scr\"   /p 1234", {"/opt/my savers/a.scr", "/p", "1234"}},
        // The program name keeps its backslashes, even before a quote.
        {"C:\\dir\\prog.exe a", {"C:\\dir\\prog.exe", "a"}},
        {"\"C:\\dir with blank\\\" x", {"C:\\dir with blank\\", "x"}},
        // Backslashes are literal unless they come before a quote.
        {"p a\\\\b c\\d", {"p", "a\\\\b", "c\\d"}},
        // 2n backslashes + quote: n backslashes, the quote opens or closes.
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        // 2n+1 backslashes + quote: n backslashes and a literal quote.
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \\\"x\\\"", {"p", "\"x\""}},
        // Quotes may open in the middle of an argument.
        {"p a\"b c\"d e", {"p", "ab cd", "e"}},
        // An empty quoted argument is an argument.
        {"p \"\" x", {"p", "", "x"}},
        // "" inside quotes is a literal quote.
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        // An unclosed quote runs to the end.
        {"p \"a b", {"p", "a b"}},
        {"p\ta\t\tb", {"p", "a", "b"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitWindowsCommandLine(QString::fromUtf8(c.line)), c.expected);
    }
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged)
{
    const QStringList arguments = {"plain",
                                   "",
                                   "with blank",
                                   "tab\there",
                                   "quote\"inside",
                                   "trailing\\",
                                   "trailing blank\\",
                                   "\\\\server\\share",
                                   "a\\\"b",
                                   "\\\"",
                                   "\"",
                                   "multi\\\\\\",
                                   "é ü 名前",
                                   "/s"};
    for (const QString& argument : arguments) {
        SCOPED_TRACE(argument.toStdString());
        const QString line = JoinWindowsCommandLine({"/opt/Saver Folder/x.scr", argument});
        EXPECT_EQ(SplitWindowsCommandLine(line), QStringList({"/opt/Saver Folder/x.scr", argument}))
            << line.toStdString();
    }
}

TEST(CommandLine, QuotesOnlyWhereNeeded)
{
    EXPECT_EQ(QuoteWindowsArgument("/s"), "/s");
    EXPECT_EQ(QuoteWindowsArgument("a b"), "\"a b\"");
    EXPECT_EQ(QuoteWindowsArgument(""), "\"\"");
    EXPECT_EQ(QuoteWindowsArgument("a\\b"), "a\\b");
    EXPECT_EQ(QuoteWindowsArgument("a b\\"), "\"a b\\\\\"");
    EXPECT_EQ(QuoteWindowsArgument("a\"b"), "\"a\\\"b\"");
    EXPECT_EQ(JoinWindowsCommandLine({"/opt/My Savers/a.scr", "/s"}), "\"/opt/My Savers/a.scr\" /s");
    EXPECT_EQ(JoinWindowsCommandLine({"/usr/bin/prog", "x"}), "/usr/bin/prog x");
}

} // namespace
