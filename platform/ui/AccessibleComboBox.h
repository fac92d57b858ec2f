// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What assistive technology reads of a drop-down list: its name is its label
// (the accessible name given to it, else the text whose buddy it is) and its
// value the chosen item. Qt's own interface on Linux gives the chosen item as
// the name too, so a screen reader announced "Tile, combo box" with no word
// of what is being chosen. The children (the list that drops down, and the
// edit of an editable box) and the actions are those of Qt's interface.
class AccessibleComboBox : public QAccessibleWidget
{
  public:
    explicit AccessibleComboBox(QComboBox* combo);

    // Makes every combo box made from now on use this interface (once).
    static void Install();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

  private:
    QComboBox* Combo() const;
};
