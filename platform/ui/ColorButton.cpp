// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ColorButton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

#include "CommonResourceIds.h"
#include "platform/resources/Resources.h"

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &ColorButton::ShowPalette);
}

void ColorButton::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void ColorButton::ChooseColor(const QColor& color)
{
    if (!color.isValid() || color == m_color)
        return;
    SetColor(color);
    emit colorChanged(color);
}

QList<QColor> ColorButton::StandardColors()
{
    static const QRgb values[] = {
        0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333, //
        0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080, //
        0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999, //
        0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0, //
        0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF, //
    };
    QList<QColor> colors;
    for (QRgb v : values)
        colors.append(QColor::fromRgb(v));
    return colors;
}

void ColorButton::ShowPalette()
{
    QMenu menu(this);
    auto* grid = new QWidget(&menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const QList<QColor> colors = StandardColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* swatch = new QToolButton(grid);
        swatch->setFixedSize(18, 18);
        swatch->setAutoRaise(true);
        swatch->setObjectName(colors[i].name());
        swatch->setToolTip(colors[i].name());
        QPixmap pixmap(12, 12);
        pixmap.fill(colors[i]);
        swatch->setIcon(QIcon(pixmap));
        const QColor color = colors[i];
        connect(swatch, &QToolButton::clicked, &menu, [this, &menu, color] {
            menu.close();
            ChooseColor(color);
        });
        layout->addWidget(swatch, i / 8, i % 8);
    }
    auto* gridAction = new QWidgetAction(&menu);
    gridAction->setDefaultWidget(grid);
    menu.addAction(gridAction);
    menu.addSeparator();
    QString other = LoadResString(IDS_COLOR_OTHER);
    if (other.isEmpty())
        other = QStringLiteral("Other...");
    QAction* otherAction = menu.addAction(other);
    QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (chosen == otherAction) {
        const QColor color = QColorDialog::getColor(m_color, this);
        if (color.isValid())
            ChooseColor(color);
    }
}

void ColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(5, 5, -18, -5);
    painter.fillRect(swatch, m_color);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    // The drop-down arrow.
    const int x = width() - 12;
    const int y = height() / 2 - 1;
    QPolygon arrow;
    arrow << QPoint(x, y) << QPoint(x + 6, y) << QPoint(x + 3, y + 3);
    painter.setBrush(palette().color(QPalette::ButtonText));
    painter.drawPolygon(arrow);
}
