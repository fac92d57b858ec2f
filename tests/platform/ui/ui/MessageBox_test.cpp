// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/core/UiThreadChannel.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks ShowMessageBox both when it writes a log line and answers by itself, and when it shows a
// real QMessageBox. The logged tests compare the lines collected by TestEnv and the answers
// returned, including a call made from a worker thread. The shown test queues a timer that
// inspects and answers the box while the call is waiting. The table type pairs a message with the
// log line it must produce.
struct LoggedBox
{
    MsgIcon icon;
    const char* text;
    // Caption, icon name and text, joined by bars. The caption is the "Error" that the loop passes
    // for each row.
    const char* line;
};

// The rows cover the escaping. A line feed becomes a backslash and n, a carriage return with line
// feed becomes just one such pair, and a backslash is doubled. A bar in the text stays as it is.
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
    // Queued answers are used before the default one, so a leftover from another test would change
    // the results below.
    ClearMessageBoxAnswers();
    QStringList expected;
    for (const LoggedBox& box : kBoxes) {
        EXPECT_EQ(ShowMessageBox(nullptr, QString::fromUtf8(box.text), QStringLiteral("Error"), box.icon),
                  MsgResult::Ok);
        expected.append(QString::fromUtf8(box.line));
    }
    // Comparing the whole list also checks the order and that no message wrote more than one line.
    EXPECT_EQ(env.MessageBoxLines(), expected);

    // Yes/No with No the default answers No; a queued answer comes first.
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Sure?"), QStringLiteral("Delete"), MsgIcon::Question,
                             MsgButtons::YesNo, 1),
              MsgResult::No);
    // The same question with the same default answered No just before, so a Yes can only come from
    // this queue.
    PushMessageBoxAnswer(MsgResult::Yes);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Sure?"), QStringLiteral("Delete"), MsgIcon::Question,
                             MsgButtons::YesNo, 1),
              MsgResult::Yes);
    SetAppTitle(QStringLiteral("Orvela"));
    AppMessageBox(nullptr, QStringLiteral("Done."), MsgIcon::Information);
    // AppMessageBox is given no caption, so the first field comes from SetAppTitle.
    EXPECT_EQ(env.MessageBoxLines().last(), QStringLiteral("Orvela|information|Done."));
}

// A worker's message box is carried to the UI thread, also while that thread
// waits for the worker.
TEST(MessageBoxLog, WorkerMessageIsShownThroughTheUiThread)
{
    TestEnv env;
    std::atomic<bool> busy{true};
    // Starting at Cancel makes the Ok below proof that the worker stored its answer. A plain
    // variable is enough because it is read only after join().
    MsgResult answer = MsgResult::Cancel;
    std::thread worker([&] {
        answer = ShowMessageBox(nullptr, QStringLiteral("No images."), QStringLiteral("Orvela"), MsgIcon::Error);
        // The flag must be cleared before Wake(). Otherwise the waiting thread could wake, find
        // busy still true and go back to waiting.
        busy = false;
        UiThreadChannel::Instance().Wake();
    });
    // A bare join() here would block the UI thread while the worker waits for that same thread to
    // handle its message, and neither could go on.
    UiThreadChannel::Instance().WaitForWorker([&] { return !busy.load(); });
    worker.join();
    EXPECT_EQ(answer, MsgResult::Ok);
    EXPECT_EQ(env.MessageBoxLines(), QStringList{QStringLiteral("Orvela|error|No images.")});
}

} // namespace

namespace {

// Without the log the box is shown: its icon, buttons and default button,
// and the button the user presses is the answer.
TEST(MessageBoxShown, ButtonsDefaultAndAnswer)
{
    TestEnv env;
    env.Set("ORVELA_MSGBOX_LOG", QString());
    // NoButton and NoIcon differ from the values expected below, so the checks cannot pass unless
    // the timer callback ran.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    // Queued before ShowMessageBox because that call returns only once the box is closed. The
    // callback runs inside it, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        caption = box->windowTitle();
        icon = box->icon();
        defaultButton = box->standardButton(box->defaultButton());
        // Yes is pressed although No is the default, so the answer must come from the button and
        // not from the default.
        box->button(QMessageBox::Yes)->click();
    });
    const MsgResult answer = ShowMessageBox(nullptr, QStringLiteral("Delete 'Beach'?"), QStringLiteral("Delete"),
                                            MsgIcon::Question, MsgButtons::YesNo, 1);
    EXPECT_EQ(answer, MsgResult::Yes);
    EXPECT_EQ(caption, QStringLiteral("Delete"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultButton, QMessageBox::No);

    // Escape on a Yes/No box answers No.
    QTimer::singleShot(0, [] {
        // The default here is index 0, the Yes button, so the expected No can only be the effect
        // of Escape.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Sure?"), QStringLiteral("Delete"), MsgIcon::Question,
                             MsgButtons::YesNo, 0),
              MsgResult::No);
    // Neither of the two boxes shown may leave a line in the log.
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

} // namespace
