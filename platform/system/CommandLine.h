// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

// Command lines written as on Windows (one text, arguments separated by
// blanks, double quotes around arguments with blanks), converted to and from
// the argument lists that Linux programs receive.

// Splits a command line into arguments by the Windows rules: the first
// argument (the program) ends at the first blank outside quotes and takes
// backslashes literally; in later arguments 2n backslashes before a quote give
// n backslashes and a quote that opens or closes, 2n+1 give n backslashes and
// a literal quote, other backslashes are literal, and "" inside quotes is a
// literal quote.
QStringList SplitWindowsCommandLine(const QString& commandLine);

// Quotes one argument so that SplitWindowsCommandLine gives it back as it is.
QString QuoteWindowsArgument(const QString& argument);

// Joins arguments into one command line (quoting each where needed).
QString JoinWindowsCommandLine(const QStringList& arguments);
