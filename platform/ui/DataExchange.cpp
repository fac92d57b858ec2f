// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/DataExchange.h"

#include <limits>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextBlock>
#include <QTimeEdit>

#include "CommonResourceIds.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

namespace {

// Carries values between a dialog's controls and variables owned by the caller, in the one
// direction chosen at construction. When showing, an exchange writes its control at once. When
// reading back, it takes the control's content, checks it where a check applies, and queues a
// closure in m_writes that holds the value read and a reference to the variable; Commit runs the
// queue. Fail sets m_failed, after which later exchanges and Commit return without doing anything.
// Because the closures keep references, the variables must stay alive until Commit has run.
QString ClassString(int id, const char* fallback)
{
    const QString text = LoadResString(id);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Tries one control kind after the other; a null control or a kind not listed gives an empty
// string, which Text accepts and Int rejects.
QString EditText(QWidget* control)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    // A static text or a button moves its window text, as on Windows.
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    return QString();
}

void SetEditText(QWidget* control, const QString& text)
{
    // Silences the control's own signals until the function returns, then restores whatever
    // blocking was in force before.
    const QSignalBlocker block(control);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A combo without an edit keeps its selection: there is no free text to set.
        if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

// The edit takes no more than maxChars characters from the keyboard; a longer
// text already there is kept (and fails the check), as an edit's limit does.
void LimitText(QWidget* control, int maxChars)
{
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // setMaxLength cuts a text that is already longer, so the limit is set only when the
        // present text fits.
        if (line->text().size() <= maxChars)
            line->setMaxLength(maxChars);
        return;
    }
    auto* plain = qobject_cast<QPlainTextEdit*>(control);
    // The property doubles as the mark that the handler below is connected. A repeated call only
    // stores the new limit, so handlers do not pile up on the document.
    if (!plain || plain->property("orvelaMaxChars").isValid()) {
        if (plain)
            plain->setProperty("orvelaMaxChars", maxChars);
        return;
    }
    plain->setProperty("orvelaMaxChars", maxChars);
    QObject::connect(plain->document(), &QTextDocument::contentsChange, plain,
                     [plain](int position, int removed, int added) {
                         // Read at each change, so that a limit stored by a later call takes
                         // effect.
                         const int limit = plain->property("orvelaMaxChars").toInt();
                         // characterCount() includes the final paragraph separator, which is not
                         // part of the text.
                         const int length = plain->document()->characterCount() - 1;
                         // A change that does not grow the text passes even above the limit, so a
                         // text that is too long can be shortened. The removal made below comes
                         // back here with added 0 and ends at this test.
                         if (added <= removed || length <= limit)
                             return;
                         // With a limit of 10, pasting 4 characters into a text of 9 gives length
                         // 13 and excess min(3, 4) = 3: the last 3 pasted characters go, the first
                         // stays. The second bound keeps the cut from exceeding the growth when
                         // the text was over the limit before.
                         const int excess = std::min(length - limit, added - removed);
                         QTextCursor cursor(plain->document());
                         cursor.setPosition(position + added - excess);
                         cursor.setPosition(position + added, QTextCursor::KeepAnchor);
                         cursor.removeSelectedText();
                     });
}

} // namespace

DataExchange::DataExchange(ResourceDialog* dialog, bool saveAndValidate) : m_dialog(dialog), m_saving(saveAndValidate)
{
}

QWidget* DataExchange::Control(int id)
{
    QWidget* control = m_dialog->Item(id);
    // Stops debug builds only; where assertions are compiled out the null is returned, and the
    // callers test for it.
    Q_ASSERT_X(control, "DataExchange", "no control with that id in the dialog");
    return control;
}

// Sets the flag that ends the exchange, shows the message, then moves the focus. A null control
// skips the focus step.
void DataExchange::Fail(QWidget* control, const QString& message)
{
    m_failed = true;
    AppMessageBox(m_dialog, message, MsgIcon::Warning);
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            plain->selectAll();
    }
}

// Accepts blanks around the number, but nothing else: "12a", an empty text and a number too big
// for an int such as 2147483648 all fail. On failure *value has been overwritten with 0, so
// callers pass a local, not the member.
bool DataExchange::ParseInt(QWidget* control, const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        Fail(control, ClassString(IDS_PARSE_INT, "Please enter an integer."));
    return ok;
}

template <typename ControlType, typename Value, typename Show, typename Read>
void DataExchange::Move(int id, Value& value, Show show, Read read)
{
    // After a failure the remaining controls are not even looked up, so only one message appears.
    if (m_failed)
        return;
    auto* control = qobject_cast<ControlType*>(Control(id));
    if (!control)
        return;
    if (!m_saving) {
        const QSignalBlocker block(control);
        show(control, value);
        return;
    }
    // The control is read now but the variable is written in Commit, so a later failure leaves it
    // untouched.
    const Value current = read(control);
    m_writes.append([&value, current] { value = current; });
}

void DataExchange::Text(int id, QString& value, int maxChars)
{
    if (m_failed)
        return;
    QWidget* control = Control(id);
    if (!control)
        return;
    if (!m_saving) {
        // The text goes in before the limit, since LimitText decides by the text it finds in the
        // control.
        SetEditText(control, value);
        if (maxChars >= 0)
            LimitText(control, maxChars);
        return;
    }
    const QString text = EditText(control);
    // A limit of 0 lets only an empty text pass; a negative one means no limit.
    if (maxChars >= 0 && text.size() > maxChars) {
        Fail(control, ClassString(IDS_PARSE_STRING_SIZE, "Enter no more than %1 characters.").arg(maxChars));
        return;
    }
    m_writes.append([&value, text] { value = text; });
}

// Every int lies within the full range, so only the number check can fail.
void DataExchange::Int(int id, int& value)
{
    Int(id, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void DataExchange::Int(int id, int& value, int min, int max)
{
    if (m_failed)
        return;
    QWidget* control = Control(id);
    if (!control)
        return;
    if (!m_saving) {
        SetEditText(control, QString::number(value));
        return;
    }
    int parsed = 0;
    if (!ParseInt(control, EditText(control), &parsed))
        return;
    // Both bounds are allowed values: with 1..10, 1 and 10 pass while 0 and 11 fail.
    if (parsed < min || parsed > max) {
        Fail(control, ClassString(IDS_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.")
                          .arg(QString::number(min), QString::number(max)));
        return;
    }
    m_writes.append([&value, parsed] { value = parsed; });
}

void DataExchange::Check(int id, int& value)
{
    Move<QCheckBox>(
        id, value,
        [](QCheckBox* box, int v) {
            // Values other than 1 and 2 show as unchecked, and so read back as 0.
            box->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        },
        [](QCheckBox* box) {
            return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
        });
}

void DataExchange::Check(int id, bool& value)
{
    // This local may only be passed on when showing. When reading back, the int overload would
    // queue a reference to it that outlives this call, so that direction is handled separately
    // below.
    int state = value ? 1 : 0;
    if (!m_saving) {
        Check(id, state);
        return;
    }
    if (m_failed)
        return;
    auto* box = qobject_cast<QCheckBox*>(Control(id));
    if (!box)
        return;
    // The indeterminate state counts as false here.
    const bool checked = box->checkState() == Qt::Checked;
    m_writes.append([&value, checked] { value = checked; });
}

void DataExchange::Radio(int firstId, int& index)
{
    if (m_failed)
        return;
    const QList<QAbstractButton*> buttons = m_dialog->RadioGroup(firstId);
    if (!m_saving) {
        for (int i = 0; i < buttons.size(); ++i) {
            const QSignalBlocker block(buttons[i]);
            buttons[i]->setChecked(i == index);
        }
        // An exclusive group keeps one button checked: clear it explicitly.
        if (index < 0 || index >= buttons.size()) {
            for (QAbstractButton* b : buttons) {
                if (b->group())
                    b->group()->setExclusive(false);
                const QSignalBlocker block(b);
                b->setChecked(false);
                if (b->group())
                    b->group()->setExclusive(true);
            }
        }
        return;
    }
    // Stays -1 when no button is checked, the same value that clears the group when showing.
    int checked = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            checked = i;
    }
    m_writes.append([&index, checked] { index = checked; });
}

void DataExchange::ComboText(int id, QString& text)
{
    Move<QComboBox>(
        id, text,
        [](QComboBox* combo, const QString& t) {
            // Without a match FindComboPrefix gives -1, which leaves the combo with no current
            // item.
            if (combo->isEditable())
                combo->setEditText(t);
            else // the first item that begins with the text, ignoring case
                combo->setCurrentIndex(FindComboPrefix(combo, t));
        },
        [](QComboBox* combo) { return combo->currentText(); });
}

void DataExchange::Slider(int id, int& position)
{
    // QSlider keeps its value within its own range, so a position outside it reads back as the
    // nearest end.
    Move<QSlider>(
        id, position, [](QSlider* slider, int p) { slider->setValue(p); },
        [](QSlider* slider) { return slider->value(); });
}

void DataExchange::Time(int id, QTime& time)
{
    // An invalid time shows as 00:00 and is therefore stored as a valid midnight when read back.
    Move<QTimeEdit>(
        id, time, [](QTimeEdit* edit, const QTime& t) { edit->setTime(t.isValid() ? t : QTime(0, 0)); },
        [](QTimeEdit* edit) { return edit->time(); });
}

void DataExchange::Commit()
{
    if (m_failed)
        return;
    for (const auto& write : m_writes)
        write();
    // Emptied so that a second Commit does not write the same values again.
    m_writes.clear();
}
