// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour and, on a click, a palette of standard
// colours with an "Other..." entry that opens the full colour chooser. The
// palette's swatches are buttons named by their colour ("#FF0000"), reached
// by the arrow keys and picked with Enter or Space.
// colorChanged follows a choice that changed the colour.
class ColorButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit ColorButton(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    // Sets the colour without emitting colorChanged.
    void SetColor(const QColor& color);
    // The palette's colours (a grid of 8 per row).
    static QList<QColor> StandardColors();
    // Picks a colour as a click on the palette would (tests, keyboard).
    void ChooseColor(const QColor& color);

  signals:
    void colorChanged(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void ShowPalette();
    QColor m_color = Qt::black;
};
