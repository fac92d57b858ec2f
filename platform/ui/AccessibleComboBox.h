// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What assistive technology reads of a drop-down list: its name is its label
// (the accessible name given to it, else the text whose buddy it is); its
// choice is its text, its value (the choice's place in the list) and the
// selected item of its list. Qt's own interface on Linux gives the chosen item
// as the name only, which a screen reader on the accessibility bus then never
// finds as a value, a text or a selection. The children (the list that drops
// down, and the edit of an editable box) and the actions are those of Qt's
// interface.
//
// A change of choice is announced as the screen reader hears it on the bus:
// the text changes to the new choice, the value changes, and the new item of
// the list becomes the selected one.
class AccessibleComboBox : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleValueInterface
{
  public:
    explicit AccessibleComboBox(QComboBox* combo);

    // Makes every combo box made from now on use this interface and announce
    // its changes (once).
    static void Install();

    void* interface_cast(QAccessible::InterfaceType t) override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // The choice as text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // The choice as its place in the list.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    QComboBox* Combo() const;
    QString Choice() const;
};
