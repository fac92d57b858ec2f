// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QByteArray>
#include <QLocalSocket>

#include "app/frame/MainFrame.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

// What the program listening on the user's socket answers to the validity
// question: empty while nobody listens there, and until the program's start
// is done (it answers from its event loop).
inline QByteArray ValidityAnswer(const TestEnv& env)
{
    QLocalSocket socket;
    socket.connectToServer(env.RuntimeDir() + "/Orvela.instance");
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("CMainFrame_CheckAppValidity\n");
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(1000))
        answer += socket.readAll();
    return answer.trimmed();
}

// Waits until a program has finished its start and answers on the user's
// socket with Orvela's handshake.
inline bool AnswersOnTheSocket(const TestEnv& env, int timeoutMs)
{
    const QByteArray handshake = QByteArray::number(CMainFrame::kHandshakeAnswer);
    return WaitUntil([&] { return ValidityAnswer(env) == handshake; }, timeoutMs);
}
