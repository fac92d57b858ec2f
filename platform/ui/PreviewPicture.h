// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPixmap>
#include <QWidget>

// A picture control that owns the picture it shows: SetPicture replaces (and
// frees) the previous one. Draws at the top-left corner, or centred with
// SetCentered(true); an empty control shows only its background.
class PreviewPicture : public QWidget
{
    Q_OBJECT
  public:
    explicit PreviewPicture(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    void SetPicture(const QImage& picture);
    void Clear();
    const QPixmap& Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.isNull(); }
    void SetCentered(bool centered);
    void SetFramed(bool framed);

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap m_picture;
    bool m_centered = false;
    bool m_framed = false;
};
