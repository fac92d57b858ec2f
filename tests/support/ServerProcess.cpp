// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/ServerProcess.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

long StartServer(const std::function<void(const QByteArray& displayFd)>& exec, QString& display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        exec(QByteArray::number(fds[1]));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    QByteArray number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.isEmpty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    display = QStringLiteral(":") + QString::fromLatin1(number);
    return pid;
}

void EndServer(long pid, int waitMs, bool hadDisplay, const QString& previousDisplay)
{
    if (pid > 0) {
        kill(static_cast<pid_t>(pid), SIGTERM);
        QDeadlineTimer deadline(waitMs);
        while (waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(static_cast<pid_t>(pid), SIGKILL);
                waitpid(static_cast<pid_t>(pid), nullptr, 0);
                break;
            }
            QThread::msleep(10);
        }
    }
    // Back to the bytes that qEnvironmentVariable decoded.
    if (hadDisplay)
        qputenv("DISPLAY", previousDisplay.toLocal8Bit());
    else
        qunsetenv("DISPLAY");
}

int RunClient(const QString& program, const QStringList& args, QString* output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
