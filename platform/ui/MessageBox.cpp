// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/UiThreadChannel.h"

namespace {

// Shows a message and returns the answer, from whichever thread asks. ShowMessageBox turns the
// button set into a list of answers, picks the default among them and has ShowOnUiThread run on
// the UI thread, which logs the message, prints it or opens a real box. The process-wide State
// behind TheState holds what these paths share: its mutex guards the title and the queued answers,
// while the switch to standard error is atomic and read without the lock.
struct State
{
    std::mutex mutex;
    QString title;
    QList<MsgResult> answers;
    std::atomic<bool> toStandardError{false};
};

// Made on the first call, which C++ guards against threads racing to it, so it also works during
// static initialization.
State& TheState()
{
    static State state;
    return state;
}

// The order counts: defaultButton is an index into this list, and the box gets its buttons in the
// same order.
QList<MsgResult> ButtonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {MsgResult::Ok};
    case MsgButtons::OkCancel:
        return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::YesNo:
        return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::YesNoCancel:
        return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::RetryCancel:
        return {MsgResult::Retry, MsgResult::Cancel};
    }
    return {MsgResult::Ok};
}

const char* IconWord(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return "error";
    case MsgIcon::Information:
        return "information";
    case MsgIcon::Question:
        return "question";
    case MsgIcon::Warning:
        return "warning";
    case MsgIcon::None:
        break;
    }
    return "none";
}

// Serves both to add the buttons and to recognise the clicked one, so two answers must not share a
// standard button.
QMessageBox::StandardButton StandardOf(MsgResult result)
{
    switch (result) {
    case MsgResult::Ok:
        return QMessageBox::Ok;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Retry:
        return QMessageBox::Retry;
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

MsgResult ShowOnUiThread(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                         const QList<MsgResult>& buttons, MsgResult defaultAnswer)
{
    // Read again at every call. A log file that cannot be opened loses the line, but still no box
    // appears and an answer is returned.
    const QByteArray logPath = qgetenv("ORVELA_MSGBOX_LOG");
    if (!logPath.isEmpty()) {
        QFile log(QString::fromLocal8Bit(logPath));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((MessageBoxLogLine(caption, icon, text) + QLatin1Char('\n')).toUtf8());
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        if (!state.answers.isEmpty())
            return state.answers.takeFirst();
        return defaultAnswer;
    }
    if (TheState().toStandardError) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        std::fflush(stderr);
        return defaultAnswer;
    }
    QMessageBox box(QtIcon(icon), caption, text, QMessageBox::NoButton, owner);
    for (MsgResult answer : buttons)
        box.addButton(StandardOf(answer));
    // Must follow the loop above: Qt looks the standard button up among those already in the box.
    box.setDefaultButton(StandardOf(defaultAnswer));
    // Escape answers Cancel or No where there is one, as on Windows; with OK
    // alone it answers OK.
    MsgResult escapeAnswer = buttons.contains(MsgResult::Cancel) ? MsgResult::Cancel
                             : buttons.size() == 1               ? buttons.first()
                                                                 : MsgResult::No;
    // Yes/No gives No here, Retry/Cancel gives Cancel. The test matters for a set of several
    // buttons with neither Cancel nor No.
    if (buttons.contains(escapeAnswer))
        box.setEscapeButton(StandardOf(escapeAnswer));
    box.exec();
    // Null when the box ended without a button; the loop then matches nothing and the Escape
    // answer is returned.
    QAbstractButton* clicked = box.clickedButton();
    for (MsgResult answer : buttons) {
        if (clicked && clicked == box.button(StandardOf(answer)))
            return answer;
    }
    return escapeAnswer;
}

} // namespace

void SetMessageBoxesToStandardError(bool toStandardError)
{
    TheState().toStandardError = toStandardError;
}

QString MessageBoxLogLine(const QString& caption, MsgIcon icon, const QString& text)
{
    QString escaped = text;
    // Backslashes go first, or those written for line ends would be doubled; CR LF goes before its
    // single characters, or one line end would be logged as two.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return caption + QLatin1Char('|') + QLatin1String(IconWord(icon)) + QLatin1Char('|') + escaped;
}

MsgResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
                         int defaultButton)
{
    const QList<MsgResult> answers = ButtonsOf(buttons);
    // An index outside the list falls back to the first answer: for Yes/No, 1 gives No, while 2 or
    // -1 gives Yes.
    const MsgResult defaultAnswer = answers.value(defaultButton, answers.first());
    MsgResult result = defaultAnswer;
    // The lambda holds references to this call's locals, which is sound because the call blocks
    // until it has run.
    UiThreadChannel::Instance().SendToUiThread(
        [&] { result = ShowOnUiThread(owner, text, caption, icon, answers, defaultAnswer); });
    return result;
}

void SetAppTitle(const QString& title)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.title = title;
}

QString AppTitle()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.title;
}

// AppTitle returns a copy and has released the mutex by the time ShowMessageBox runs. Holding it
// across the call would deadlock when ShowOnUiThread locks it for the queued answers.
MsgResult AppMessageBox(QWidget* owner, const QString& text, MsgIcon icon, MsgButtons buttons, int defaultButton)
{
    return ShowMessageBox(owner, text, AppTitle(), icon, buttons, defaultButton);
}

void PushMessageBoxAnswer(MsgResult answer)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.answers.append(answer);
}

// Answers left in the queue would otherwise go to the next logged boxes.
void ClearMessageBoxAnswers()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.answers.clear();
}
