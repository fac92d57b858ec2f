// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

// Splits a utility's command line (the text after the program name) into
// tokens. A double quote toggles "inside quotes" and is never part of a
// token; a blank outside quotes ends the current token, even an empty one;
// every other character (and a blank inside quotes) is added to it. The
// token in progress at the last character is kept, so a quote left open
// keeps the rest of the line in one token, and a blank at the very end gives
// no empty token.
void TokenizeCommandLine(const QString& text, QStringList& tokens);
