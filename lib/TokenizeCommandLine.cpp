// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/TokenizeCommandLine.h"

// Splits in one pass, carrying the token in progress and a quote flag.
void TokenizeCommandLine(const QString& text, QStringList& tokens)
{
    tokens.clear();
    bool insideQuotes = false;
    QString token;
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            insideQuotes = !insideQuotes;
        } else if (c == u' ' && !insideQuotes) {
            tokens.append(token);
            token.clear();
            continue;
        } else {
            token.append(c);
        }
        // Skipped by the continue after a blank. A closing quote does get here, so a "" gives "a"
        // and an empty token.
        if (i == last)
            tokens.append(token);
    }
}
