// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestEnv.h"
#include "platform/resources/UiThreadChannel.h"
#include "platform/ui/MessageBox.h"

namespace {

struct LoggedBox
{
    MsgIcon icon;
    const char* text;
    const char* line;
};

constexpr LoggedBox kBoxes[] = {
    {MsgIcon::Error, "The wallpaper theme list could not be saved.",
     "Error|error|The wallpaper theme list could not be saved."},
    {MsgIcon::Information, "Line one\nLine two", "Error|information|Line one\\nLine two"},
    {MsgIcon::Question, "Delete 'a|b'?", "Error|question|Delete 'a|b'?"},
    {MsgIcon::Warning, "C:\\path\r\nnext", "Error|warning|C:\\\\path\\nnext"},
    {MsgIcon::None, "", "Error|none|"},
};

TEST(MessageBoxLog, OneLinePerMessageWithTheDefaultAnswer)
{
    TestEnv env;
    ClearMessageBoxAnswers();
    QStringList expected;
    for (const LoggedBox& box : kBoxes) {
        EXPECT_EQ(ShowMessageBox(nullptr, QString::fromUtf8(box.text), QStringLiteral("Error"), box.icon),
                  MsgResult::Ok);
        expected.append(QString::fromUtf8(box.line));
    }
    EXPECT_EQ(env.messageBoxLines(), expected);

    // Yes/No with No the default answers No; a queued answer comes first.
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Sure?"), QStringLiteral("Delete"), MsgIcon::Question,
                             MsgButtons::YesNo, 1),
              MsgResult::No);
    PushMessageBoxAnswer(MsgResult::Yes);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Sure?"), QStringLiteral("Delete"), MsgIcon::Question,
                             MsgButtons::YesNo, 1),
              MsgResult::Yes);
    SetAppTitle(QStringLiteral("Orvela"));
    AppMessageBox(nullptr, QStringLiteral("Done."), MsgIcon::Information);
    EXPECT_EQ(env.messageBoxLines().last(), QStringLiteral("Orvela|information|Done."));
}

// A worker's message box is carried to the UI thread, also while that thread
// waits for the worker.
TEST(MessageBoxLog, WorkerMessageIsShownThroughTheUiThread)
{
    TestEnv env;
    std::atomic<bool> busy{true};
    MsgResult answer = MsgResult::Cancel;
    std::thread worker([&] {
        answer = ShowMessageBox(nullptr, QStringLiteral("No images."), QStringLiteral("Orvela"), MsgIcon::Error);
        busy = false;
        UiThreadChannel::Instance().Wake();
    });
    UiThreadChannel::Instance().WaitForWorker([&] { return !busy.load(); });
    worker.join();
    EXPECT_EQ(answer, MsgResult::Ok);
    EXPECT_EQ(env.messageBoxLines(), QStringList{QStringLiteral("Orvela|error|No images.")});
}

} // namespace
