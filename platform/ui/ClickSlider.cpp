// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ClickSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Reports the end of a user's change to a slider through the released signal. The mouse and key
// handlers let QSlider act first, then emit the value it has settled on.
ClickSlider::ClickSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // 0 at the top of a vertical slider, as on Windows.
    if (orientation == Qt::Vertical)
        setInvertedAppearance(true);
}

void ClickSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit released(value());
}

void ClickSlider::keyReleaseEvent(QKeyEvent* event)
{
    QSlider::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A held key sends auto-repeat releases; skipping them leaves one signal, at the real
        // release.
        if (!event->isAutoRepeat())
            emit released(value());
        break;
    default:
        break;
    }
}
