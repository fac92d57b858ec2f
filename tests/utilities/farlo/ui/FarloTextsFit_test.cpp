// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every dialog of Farlo, in English and in French, as its template makes it:
// no static text, check box or radio button is cut.
#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
#include "tests/support/TextFit.h"

namespace {

TEST(FarloTextsFit, EveryTextOfEveryDialogFitsInBothLanguages)
{
    TestEnv env;
    text_fit::ExpectEveryDialogFitsInBothLanguages(QStringLiteral("Farlo"),
                                                   QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Farlo.rcc"));
}

} // namespace
