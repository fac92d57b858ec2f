// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

class QWidget;

// The one message box of every program.
//
// When the environment variable ORVELA_MSGBOX_LOG names a file, nothing is
// shown: one line "caption|icon|text" is appended to that file (icon: error,
// information, question, warning or none; a newline in the text written as
// \n, a backslash as \\) and the answer is the next one queued with
// PushMessageBoxAnswer, else the default button. This lets tests and scripts
// drive whole programs.
//
// May be called from any thread: a worker's call is carried to the UI thread
// and blocks until the user answers (UiThreadChannel).

enum class MsgIcon
{
    None,
    Error,
    Information,
    Question,
    Warning
};
enum class MsgButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel
};
// The values of the Windows answers, so that callers may compare numbers.
enum class MsgResult
{
    Ok = 1,
    Cancel = 2,
    Retry = 4,
    Yes = 6,
    No = 7
};

// defaultButton counts the buttons from 0 (0 = first, 1 = second: Yes/No with
// No the default is defaultButton 1).
MsgResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);

// The program's title, the caption of every message that does not name
// another one ("Orvela", "Pollmate", ...).
void SetAppTitle(const QString& title);
QString AppTitle();

// ShowMessageBox with the program's title as caption.
MsgResult AppMessageBox(QWidget* owner, const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                        int defaultButton = 0);

// Without a display nobody could see or answer a box: once this is set,
// each message goes to standard error as "caption: text" and is answered
// with its default button (ORVELA_MSGBOX_LOG still comes first).
void SetMessageBoxesToStandardError(bool toStandardError);

// Tests: the answer of the next logged message box (first in, first out).
void PushMessageBoxAnswer(MsgResult answer);
void ClearMessageBoxAnswers();

// The log line for one message (without the line end).
QString MessageBoxLogLine(const QString& caption, MsgIcon icon, const QString& text);
