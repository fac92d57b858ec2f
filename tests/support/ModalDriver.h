// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// The user at the screen: answers each modal window (and, when asked, each
// popup menu) that opens with the next queued action, in order. An action runs
// from the event loop, not inside the poll, so it may itself open further
// windows. A window for which no action is left is closed and counted in
// `unexpected`.
class ModalDriver
{
  public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(bool answerPopups = false) : m_answerPopups(answerPopups)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    ModalDriver& Then(Action action)
    {
        m_actions.append(std::move(action));
        return *this;
    }

    bool AllUsed() const { return m_actions.isEmpty(); }
    bool AllDone() const { return AllUsed(); }
    int unexpected = 0;
    QStringList titles; // titles of the windows answered, in order

  private:
    void Poll()
    {
        QWidget* window = m_answerPopups ? QApplication::activePopupWidget() : nullptr;
        if (!window)
            window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || window == m_last)
            return;
        m_last = window;
        titles << window->windowTitle();
        QPointer<QWidget> target(window);
        Action action;
        if (m_actions.isEmpty()) {
            ++unexpected;
            action = [](QWidget* w) { w->close(); };
        } else {
            action = m_actions.takeFirst();
        }
        QMetaObject::invokeMethod(
            qApp,
            [target, action] {
                if (target)
                    action(target);
            },
            Qt::QueuedConnection);
    }

    bool m_answerPopups;
    QTimer m_timer;
    QList<Action> m_actions;
    QPointer<QWidget> m_last;
};

// The user of the pages, who also answers the menus that open.
class UserAtTheScreen : public ModalDriver
{
  public:
    UserAtTheScreen() : ModalDriver(true) {}
};
