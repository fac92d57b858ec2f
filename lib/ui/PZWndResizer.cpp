// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZWndResizer.h"

#include <QResizeEvent>

namespace {

// Repositions a window's direct child widgets as the window changes size. Init takes the reference
// size and installs the event filter, so it has to run before AddControl, which returns early
// without an owner. Resize events then pass through eventFilter to OnSize, which looks each
// control up again by id and skips those that are gone.
QWidget* ChildById(QWidget* owner, int id)
{
    return owner->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// Each corner is placed separately, so the pair of modes decides between moving and stretching.
// With dx = 30, a control spanning x 10 to 60 goes to 40 to 90 if both corners use kResizeRight,
// but to 10 to 90 if the top-left is fixed.
void Corner(int mode, int x, int y, int dx, int dy, int* outX, int* outY)
{
    switch (mode) {
    case kResizeFixed:
        *outX = x;
        *outY = y;
        break;
    case kResizeRight:
        *outX = x + dx;
        *outY = y;
        break;
    case kResizeBottom:
        *outX = x;
        *outY = y + dy;
        break;
    case kResizeBottomRight:
        *outX = x + dx;
        *outY = y + dy;
        break;
    default:
        *outX = 0;
        *outY = 0;
        break;
    }
}

} // namespace

void CPZWndResizer::Init(QWidget* owner)
{
    // The QPointer is null once the old owner is destroyed, so only a living one is detached.
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = owner;
    m_initialClientWidth = owner->width();
    m_initialClientHeight = owner->height();
    m_initialWindowWidth = owner->frameGeometry().width();
    m_initialWindowHeight = owner->frameGeometry().height();
    owner->installEventFilter(this);
}

void CPZWndResizer::AddControl(int id, int topLeftMode, int bottomRightMode)
{
    if (!m_owner)
        return;
    QWidget* control = ChildById(m_owner, id);
    if (!control)
        return;
    const QRect r = control->geometry();
    m_records.append({id, topLeftMode, bottomRightMode, r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
}

void CPZWndResizer::OnSize(int cx, int cy)
{
    if (!m_owner)
        return;
    const int dx = cx - m_initialClientWidth;
    const int dy = cy - m_initialClientHeight;
    for (const SWndResizeParam& p : m_records) {
        QWidget* control = ChildById(m_owner, p.controlId);
        if (!control)
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        Corner(p.topLeftMode, p.left, p.top, dx, dy, &left, &top);
        Corner(p.bottomRightMode, p.right, p.bottom, dx, dy, &right, &bottom);
        control->setGeometry(left, top, right - left, bottom - top);
        control->update();
    }
}

void CPZWndResizer::SetControlSize(int id, int width, int height)
{
    for (SWndResizeParam& p : m_records) {
        if (p.controlId == id) {
            // The edges are exclusive: left 10 and width 50 give right 60.
            p.right = p.left + width;
            p.bottom = p.top + height;
            return;
        }
    }
}

bool CPZWndResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        OnSize(size.width(), size.height());
    }
    // The base returns false, so the owner still handles the event itself.
    return QObject::eventFilter(watched, event);
}
