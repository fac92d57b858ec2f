// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Anchor modes of a control's corners.
enum WndResizeMode : int
{
    kResizeFixed = 0,       // the corner stays where it was
    kResizeRight = 1,       // follows the right edge
    kResizeBottom = 2,      // follows the bottom edge
    kResizeBottomRight = 3, // follows the bottom-right corner
};

// One anchored control: its id, the modes of its top-left and bottom-right
// corners and its rectangle (left, top, right, bottom; right and bottom
// exclusive) in the owner's client coordinates when it was added.
struct SWndResizeParam
{
    int controlId = 0;
    int topLeftMode = 0;
    int bottomRightMode = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Keeps the controls of a resizable window anchored to its edges. Positions
// are always computed from the recorded rectangles and the initial client
// size, so sizing back restores every control exactly. Init also follows the
// owner's resizes by itself; an owner may call OnSize as well.
class CPZWndResizer : public QObject
{
  public:
    CPZWndResizer() = default;

    void Init(QWidget* owner);
    // Skipped when the owner has no control with that id (objectName).
    void AddControl(int id, int topLeftMode, int bottomRightMode);
    void OnSize(int cx, int cy);
    // Changes the recorded size of control id (e.g. a picture that takes its
    // bitmap's size); it takes effect at the next OnSize. Skipped when no
    // control with that id was added.
    void SetControlSize(int id, int width, int height);

    const QList<SWndResizeParam>& Records() const { return m_records; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> m_owner;
    int m_initialClientWidth = 0;
    int m_initialClientHeight = 0;
    int m_initialWindowWidth = 0;
    int m_initialWindowHeight = 0;
    QList<SWndResizeParam> m_records;
};
