// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ColorButton.h"

#include <algorithm>

#include <QColorDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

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

namespace {

constexpr int kPaletteColumns = 8;

// The palette that drops down under a colour button: the standard colours as
// a grid of buttons, each named by its colour for a screen reader, and
// "Other..." below them. The arrow keys move between the buttons, Enter or
// Space picks the one with the focus, Escape closes with no choice, as a
// click elsewhere does. It is a window of its own, not a popup: Qt gives a
// screen reader neither a popup's place among the program's windows nor the
// focus moving inside it, so a popup's swatches would be silent.
class ColorPalette : public QFrame
{
  public:
    ColorPalette(const QColor& current, QWidget* owner) : QFrame(owner, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("ColorPalette"));
        setWindowModality(Qt::ApplicationModal);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setWindowTitle(owner->accessibleName());
        auto* layout = new QGridLayout(this);
        layout->setSpacing(2);
        layout->setContentsMargins(4, 4, 4, 4);
        const QList<QColor> colors = ColorButton::StandardColors();
        for (int i = 0; i < colors.size(); ++i) {
            const QColor color = colors[i];
            auto* swatch = new QToolButton(this);
            swatch->setFixedSize(18, 18);
            swatch->setAutoRaise(true);
            swatch->setFocusPolicy(Qt::StrongFocus);
            swatch->setObjectName(color.name());
            const QString name = color.name(QColor::HexRgb).toUpper();
            swatch->setAccessibleName(name);
            swatch->setToolTip(name);
            QPixmap pixmap(12, 12);
            pixmap.fill(color);
            swatch->setIcon(QIcon(pixmap));
            connect(swatch, &QToolButton::clicked, this, [this, color] { Close(color, false); });
            layout->addWidget(swatch, i / kPaletteColumns, i % kPaletteColumns);
            m_buttons.append(swatch);
            if (color == current)
                m_start = swatch;
        }
        QString otherText = LoadResString(IDS_COLOR_OTHER);
        if (otherText.isEmpty())
            otherText = QStringLiteral("Other...");
        auto* other = new QToolButton(this);
        other->setObjectName(QStringLiteral("other"));
        other->setText(otherText);
        other->setAutoRaise(true);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(other, &QToolButton::clicked, this, [this] { Close(QColor(), true); });
        layout->addWidget(other, int(m_buttons.size()) / kPaletteColumns + 1, 0, 1, kPaletteColumns);
        m_buttons.append(other);
        for (QToolButton* button : std::as_const(m_buttons))
            button->installEventFilter(this);
        if (!m_start)
            m_start = m_buttons.first();
    }

    // Shows the palette at `at` (kept on its screen) and returns when it
    // closes.
    void Run(QPoint at, int ownerTop)
    {
        adjustSize();
        if (const QScreen* screen = QGuiApplication::screenAt(at)) {
            const QRect area = screen->availableGeometry();
            if (at.y() + height() > area.bottom() + 1)
                at.setY(ownerTop - height());
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
            at.setY(std::max(at.y(), area.top()));
        }
        move(at);
        show();
        raise();
        activateWindow();
        m_start->setFocus(Qt::PopupFocusReason);
        if (isVisible())
            m_loop.exec();
    }

    QColor Picked() const { return m_picked; }
    bool OtherChosen() const { return m_other; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QFrame::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!HandleKey(event))
            QFrame::keyPressEvent(event);
    }

    // A click elsewhere closes the palette with no choice.
    void changeEvent(QEvent* event) override
    {
        QFrame::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && m_wasActive && !isActiveWindow() && isVisible())
            Close(QColor(), false);
        m_wasActive = m_wasActive || isActiveWindow();
    }

    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        m_loop.quit();
    }

  private:
    void Close(const QColor& color, bool other)
    {
        // Closing takes the activation away: the first reason stands.
        if (m_closing)
            return;
        m_closing = true;
        m_picked = color;
        m_other = other;
        close();
    }

    // The keys of the grid; false for a key that is not the palette's.
    bool HandleKey(const QKeyEvent* event)
    {
        int at = int(m_buttons.indexOf(qobject_cast<QToolButton*>(focusWidget())));
        if (at < 0)
            at = int(m_buttons.indexOf(m_start));
        switch (event->key()) {
        case Qt::Key_Escape:
            Close(QColor(), false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_buttons[at]->click();
            return true;
        default:
            break;
        }
        const int to = MoveTarget(event->key(), at);
        if (to < 0)
            return false;
        m_buttons[to]->setFocus(Qt::TabFocusReason);
        return true;
    }

    // Where a key moves the focus from button `at` of the grid (the
    // swatches in rows of 8, then "Other..." under them); -1 for a key that
    // does not move it.
    int MoveTarget(int key, int at) const
    {
        const int last = int(m_buttons.size()) - 1; // "Other..."
        switch (key) {
        case Qt::Key_Left:
            return std::max(0, at - 1);
        case Qt::Key_Right:
            return std::min(last, at + 1);
        case Qt::Key_Up:
            return at == last ? last - kPaletteColumns : std::max(at - kPaletteColumns, at % kPaletteColumns);
        case Qt::Key_Down:
            return at + kPaletteColumns < last ? at + kPaletteColumns : last;
        case Qt::Key_Home:
            return 0;
        case Qt::Key_End:
            return last;
        default:
            return -1;
        }
    }

    QList<QToolButton*> m_buttons; // the swatches in rows, then "Other..."
    QToolButton* m_start = nullptr;
    QEventLoop m_loop;
    QColor m_picked;
    bool m_other = false;
    bool m_wasActive = false;
    bool m_closing = false;
};

} // namespace

void ColorButton::ShowPalette()
{
    ColorPalette palette(m_color, this);
    palette.Run(mapToGlobal(QPoint(0, height())), mapToGlobal(QPoint(0, 0)).y());
    if (palette.OtherChosen()) {
        const QColor color = QColorDialog::getColor(m_color, this);
        if (color.isValid())
            ChooseColor(color);
    } else if (palette.Picked().isValid()) {
        ChooseColor(palette.Picked());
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
