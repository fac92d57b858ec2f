// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every dialog of Pollmate, in English and in French, as its template makes it:
// no static text, check box or radio button is cut.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TextFit.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ResourceDialog.h"

namespace {

TEST(PollmateTextsFit, EveryTextOfEveryDialogFitsInBothLanguages)
{
    TestEnv env;
    for (const bool french : {false, true}) {
        SCOPED_TRACE(french ? "french" : "english");
        ASSERT_TRUE(InitResources(QStringLiteral("Pollmate")));
        if (french) {
            ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Pollmate.rcc")));
        }
        const QList<int> ids = CurrentResources()->DialogIds();
        ASSERT_FALSE(ids.isEmpty());
        for (int id : ids) {
            SCOPED_TRACE("dialog " + std::to_string(id));
            ResourceDialog dialog(id);
            const QStringList clipped = text_fit::ClippedTexts(&dialog);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
        }
        UseEnglishResources();
    }
}

} // namespace
