// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Two arrow buttons bound to an edit (its buddy), stepping the number in it
// within a range. The edit stays free text: a number typed out of range, or
// no number at all, stays as typed until the dialog's data exchange reports it
// (the arrows start again from the nearest valid value). Up/Down keys in the
// buddy step as well.
class UpDownControl : public QWidget
{
    Q_OBJECT
  public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* edit);
    QLineEdit* Buddy() const { return m_buddy; }
    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    // The buddy's number clamped to the range (the minimum when it holds none).
    int Pos() const;
    void SetPos(int value);
    // One step up (+1) or down (-1), writing the buddy.
    void Step(int delta);

  signals:
    void valueStepped(int value);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min = 0;
    int m_max = 100;
};
