// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QRect>
#include <QWidget>

class QPainterPath;
class QTimer;

// A balloon with the information icon, a bold title and a text, whose tip
// points at an area of the screen (the program's tray icon). It goes away
// when its time is up or when the user clicks it.
class BalloonTip : public QWidget
{
    Q_OBJECT
  public:
    BalloonTip(const QString& title, const QString& text, QWidget* parent = nullptr);

    // Shows the balloon next to anchor (below it in the upper half of the
    // screen, above it in the lower half), its tip at the anchor's middle,
    // for timeoutMs.
    void ShowAt(const QRect& anchor, int timeoutMs);
    // Moves a shown balloon to a new anchor; its time stays as it was.
    void MoveTo(const QRect& anchor) { PointAt(anchor); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // Sizes the balloon and moves it so that its tip is at the anchor.
    void PointAt(const QRect& anchor);
    QPainterPath Outline() const;

    QTimer* m_timeout = nullptr;
    bool m_tipUp = true; // the tip is on the top edge
    int m_tipX = 0;      // where the tip is along that edge
};
