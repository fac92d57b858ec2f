// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every dialog of the main program, in English and in French, as its template
// makes it: no static text, check box or radio button is cut, and no slider
// lies over a button.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QPushButton>

#include "platform/resources/Resources.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TextFit.h"

namespace {

class DialogTextsFitTest : public ::testing::TestWithParam<const char*>
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        if (QString(GetParam()) == "french") {
            ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
        }
    }
    void TearDown() override { UseEnglishResources(); }

    TestEnv m_env;
};

TEST_P(DialogTextsFitTest, EveryTextOfEveryDialogFits)
{
    const QList<int> ids = CurrentResources()->DialogIds();
    ASSERT_GT(ids.size(), 20);
    for (int id : ids) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        ResourceDialog dialog(id);
        const QStringList clipped = text_fit::ClippedTexts(&dialog);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
        for (auto* slider : dialog.findChildren<QAbstractSlider*>(Qt::FindDirectChildrenOnly))
            for (auto* button : dialog.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
                EXPECT_FALSE(slider->geometry().intersects(button->geometry()))
                    << "slider " << slider->objectName().toStdString() << " over button "
                    << button->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DialogTextsFitTest, ::testing::Values("english", "french"));

} // namespace
