// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QTime>

class ResourceDialog;
class QWidget;

// Moves a dialog's values between its members and its controls (one call per
// control in DoDataExchange).
//
// Writing into the controls (Saving() false) fires no change handlers.
// Reading back (Saving() true) checks each value; the first failure shows the
// class library's validation message ("Please enter an integer between %1 and
// %2.", "Enter no more than %1 characters."...) with the program's title,
// puts the focus on the control (an edit's text selected) and skips every
// later exchange. Members are only written by Commit(), after all checks
// passed, so a failed check stores nothing.
class DataExchange
{
  public:
    DataExchange(ResourceDialog* dialog, bool saveAndValidate);

    bool Saving() const { return m_saving; }
    bool Failed() const { return m_failed; }

    // Edit text; maxChars >= 0 limits what the edit takes and fails a longer
    // text when reading back.
    void Text(int id, QString& value, int maxChars = -1);
    // Edit holding a whole number; an empty or non-number text fails.
    void Int(int id, int& value);
    // Likewise, also failing outside min..max.
    void Int(int id, int& value, int min, int max);
    // Check box: 0 unchecked, 1 checked, 2 indeterminate.
    void Check(int id, int& value);
    void Check(int id, bool& value);
    // Index of the checked radio button in the group starting at firstId, -1 for none.
    void Radio(int firstId, int& index);
    // Combo box text (the edit of an editable combo, else the selected item).
    void ComboText(int id, QString& text);
    void Slider(int id, int& position);
    void Time(int id, QTime& time);

    // Writes the values read back into the members; done by UpdateData.
    void Commit();

  private:
    // The shape shared by the controls that need no check: the control of
    // that id and kind shows the value (without firing its change signals),
    // or its reading is queued for Commit.
    template <typename ControlType, typename Value, typename Show, typename Read>
    void Move(int id, Value& value, Show show, Read read);

    QWidget* Control(int id);
    bool ParseInt(QWidget* control, const QString& text, int* value);
    void Fail(QWidget* control, const QString& message);

    ResourceDialog* m_dialog;
    bool m_saving;
    bool m_failed = false;
    QList<std::function<void()>> m_writes;
};
