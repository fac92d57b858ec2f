// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QSlider>

// A slider that tells when the user let go of it, whether the thumb was
// dragged or the groove was clicked (QSlider reports neither press nor
// release for a groove click): released(value) follows every mouse release
// and every key step, as the Windows track bar's end-of-track notification.
class ClickSlider : public QSlider
{
    Q_OBJECT
  public:
    explicit ClickSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

  signals:
    void released(int value);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
