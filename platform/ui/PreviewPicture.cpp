// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/PreviewPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

// Paints one picture at its own size, with an optional sunken frame, and reports clicks. The
// setters store their value and ask for a repaint; paintEvent reads those fields when Qt calls it.
// The QImage overload and Clear both end in the QPixmap overload, where a null pixmap means no
// picture.
PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent) {}

void PreviewPicture::SetPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void PreviewPicture::SetPicture(const QImage& picture)
{
    SetPicture(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void PreviewPicture::Clear()
{
    SetPicture(QPixmap());
}

void PreviewPicture::SetCentered(bool centered)
{
    m_centered = centered;
    update();
}

void PreviewPicture::SetFramed(bool framed)
{
    m_framed = framed;
    update();
}

void PreviewPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        QPoint origin(0, 0);
        // A picture larger than the control is cropped on both sides: 140 pixels in a width of 100
        // start at -20.
        if (m_centered)
            origin = QPoint((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
        painter.drawPixmap(origin, m_picture);
    }
    if (m_framed) {
        QStyleOptionFrame option;
        option.initFrom(this);
        option.frameShape = QFrame::StyledPanel;
        option.state |= QStyle::State_Sunken;
        option.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
    }
}

void PreviewPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // A release dragged outside the control does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
