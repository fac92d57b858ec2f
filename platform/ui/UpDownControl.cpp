// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/UpDownControl.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Two arrow buttons step the whole number written in a line edit, the buddy. The number is kept
// only in the buddy's text: Pos parses it, SetPos and Step write it back within the range. Button
// clicks and the buddy's Up and Down keys both end in Step, which alone emits valueStepped.
UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    m_up->setObjectName(QStringLiteral("up"));
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setObjectName(QStringLiteral("down"));
    for (QToolButton* b : {m_up, m_down}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A click leaves the focus where it was, so typing in the buddy can go on.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownControl::SetBuddy(QLineEdit* edit)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = edit;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void UpDownControl::SetRange(int minimum, int maximum)
{
    // std::clamp needs ordered bounds, so (10, 0) becomes 0 to 10. The buddy's text is not touched
    // here.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
}

int UpDownControl::Pos() const
{
    bool ok = false;
    const int value = m_buddy ? m_buddy->text().trimmed().toInt(&ok) : 0;
    // Empty, non-numeric or overflowing text counts as the minimum: with 5 to 10, stepping up from
    // an empty edit gives 6.
    if (!ok)
        return m_min;
    return std::clamp(value, m_min, m_max);
}

void UpDownControl::SetPos(int value)
{
    if (m_buddy)
        m_buddy->setText(QString::number(std::clamp(value, m_min, m_max)));
}

void UpDownControl::Step(int delta)
{
    if (!isEnabled() || !m_buddy)
        return;
    // At a limit the value stays put, but valueStepped is still emitted.
    const int value = std::clamp(Pos() + delta, m_min, m_max);
    m_buddy->setText(QString::number(value));
    emit valueStepped(value);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // The key is consumed even when Step does nothing because the control is disabled.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
