// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/BalloonTip.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// Shows a balloon with an icon, a title and a text whose tip points at a given rectangle, until
// its time is up or it is clicked. ShowAt places it through PointAt, which picks the side, sizes
// the window and stores the tip's direction and position. Outline turns these into the shape that
// serves both as the window's mask and as what is painted, so PointAt has to run before the first
// painting.
constexpr int kTipHeight = 12;
constexpr int kTipWidth = 16;
constexpr int kRadius = 7;
constexpr int kMaxTextWidth = 300;

} // namespace

BalloonTip::BalloonTip(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Closing deletes the object, whether by the timer or a click, so it must be created with new
    // and a plain pointer to it does not outlast the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Names the window for tools that list windows (and for the user's
    // window switcher, should it show tool tips).
    setWindowTitle(text);
    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* titleLabel = new QLabel(title, this);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    // Keeps markup in the title from being interpreted; the text below is treated the same way.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setVisible(!title.isEmpty());
    auto* textLabel = new QLabel(text, this);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    // A short text stays on one line; a long one wraps at kMaxTextWidth.
    textLabel->setMinimumWidth(qMin(textLabel->fontMetrics().horizontalAdvance(text) + 1, kMaxTextWidth));
    textLabel->setMaximumWidth(kMaxTextWidth);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(titleLabel, 0, 1);
    layout->addWidget(textLabel, 1, 1);
    // Ties the window's size to the layout's size hint, so it follows when PointAt changes the
    // margins.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &QWidget::close);
}

void BalloonTip::ShowAt(const QRect& anchor, int timeoutMs)
{
    // Placed before it is shown, so it doesn't appear elsewhere first. Calling this again moves
    // the balloon and starts its time anew.
    PointAt(anchor);
    show();
    m_timeout->start(timeoutMs);
}

void BalloonTip::PointAt(const QRect& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 14, 1 << 14);
    // An anchor in the upper half of the screen gets the balloon below it with the tip up;
    // otherwise the balloon sits above with the tip down.
    m_tipUp = anchor.center().y() < area.center().y();
    // The room for the tip on the side that faces the anchor.
    layout()->setContentsMargins(10, 8 + (m_tipUp ? kTipHeight : 0), 10, 8 + (m_tipUp ? 0 : kTipHeight));
    // The new margins must take effect before the size is read, as the position is worked out from
    // it.
    layout()->activate();
    adjustSize();
    const int w = width();
    const int h = height();
    // Most trays sit at the right: the balloon opens towards the middle.
    int x = anchor.center().x() - w + 3 * kTipWidth;
    // On a screen 1920 wide, a balloon of 320 for an anchor centred at 1900 would start at 1628
    // and is moved back to 1600. A balloon wider than the screen starts at its left edge.
    x = qBound(area.left(), x, qMax(area.left(), area.right() + 1 - w));
    const int y = m_tipUp ? anchor.bottom() + 1 : anchor.top() - h;
    // The tip still points at the anchor after that shift, at 1900 - 1600 = 300, but is kept
    // between 15 and 305 here so that it stays clear of the rounded corners.
    m_tipX = qBound(kRadius + kTipWidth / 2, anchor.center().x() - x, w - kRadius - kTipWidth / 2);
    move(x, y);
    setMask(QRegion(Outline().toFillPolygon().toPolygon()));
    update();
}

QPainterPath BalloonTip::Outline() const
{
    // One pixel less at the right and bottom, so that the outline's pen stays inside the window.
    const QRectF body = QRectF(rect()).adjusted(0, m_tipUp ? kTipHeight : 0, -1, m_tipUp ? -1 : -kTipHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tip;
    // The tip's base reaches one pixel into the body so that the two unite without a line between
    // them. With a height of 80 and the tip up, the body begins at 12, the base lies at 13 and the
    // point at 0.
    const qreal edge = m_tipUp ? body.top() + 1 : body.bottom() - 1;
    const qreal point = m_tipUp ? 0 : height() - 1;
    tip.moveTo(m_tipX - kTipWidth / 2.0, edge);
    tip.lineTo(m_tipX, point);
    tip.lineTo(m_tipX + kTipWidth / 2.0, edge);
    tip.closeSubpath();
    return path.united(tip);
}

void BalloonTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawPath(Outline());
}

void BalloonTip::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}
