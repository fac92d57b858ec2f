// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/DataExchange.h"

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

#include "platform/resources/Resources.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

namespace {

QString ClassString(int id, const char* fallback)
{
    const QString text = LoadResString(id);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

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
    const QSignalBlocker block(control);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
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
        if (line->text().size() <= maxChars)
            line->setMaxLength(maxChars);
        return;
    }
    auto* plain = qobject_cast<QPlainTextEdit*>(control);
    if (!plain || plain->property("orvelaMaxChars").isValid()) {
        if (plain)
            plain->setProperty("orvelaMaxChars", maxChars);
        return;
    }
    plain->setProperty("orvelaMaxChars", maxChars);
    QObject::connect(plain->document(), &QTextDocument::contentsChange, plain,
                     [plain](int position, int removed, int added) {
                         const int limit = plain->property("orvelaMaxChars").toInt();
                         const int length = plain->document()->characterCount() - 1;
                         if (added <= removed || length <= limit)
                             return;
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
    Q_ASSERT_X(control, "DataExchange", "no control with that id in the dialog");
    return control;
}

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

bool DataExchange::ParseInt(QWidget* control, const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        Fail(control, ClassString(kStrParseInt, "Please enter an integer."));
    return ok;
}

void DataExchange::Text(int id, QString& value, int maxChars)
{
    if (m_failed)
        return;
    QWidget* control = Control(id);
    if (!control)
        return;
    if (!m_saving) {
        SetEditText(control, value);
        if (maxChars >= 0)
            LimitText(control, maxChars);
        return;
    }
    const QString text = EditText(control);
    if (maxChars >= 0 && text.size() > maxChars) {
        Fail(control, ClassString(kStrParseStringSize, "Enter no more than %1 characters.").arg(maxChars));
        return;
    }
    m_writes.append([&value, text] { value = text; });
}

void DataExchange::Int(int id, int& value)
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
    m_writes.append([&value, parsed] { value = parsed; });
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
    if (parsed < min || parsed > max) {
        Fail(control, ClassString(kStrParseIntRange, "Please enter an integer between %1 and %2.")
                          .arg(QString::number(min), QString::number(max)));
        return;
    }
    m_writes.append([&value, parsed] { value = parsed; });
}

void DataExchange::Check(int id, int& value)
{
    if (m_failed)
        return;
    auto* box = qobject_cast<QCheckBox*>(Control(id));
    if (!box)
        return;
    if (!m_saving) {
        const QSignalBlocker block(box);
        box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    const int state = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
    m_writes.append([&value, state] { value = state; });
}

void DataExchange::Check(int id, bool& value)
{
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
    int checked = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            checked = i;
    }
    m_writes.append([&index, checked] { index = checked; });
}

void DataExchange::ComboIndex(int id, int& index)
{
    if (m_failed)
        return;
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (!combo)
        return;
    if (!m_saving) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
        return;
    }
    const int current = combo->currentIndex();
    m_writes.append([&index, current] { index = current; });
}

void DataExchange::ComboText(int id, QString& text)
{
    if (m_failed)
        return;
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (!combo)
        return;
    if (!m_saving) {
        const QSignalBlocker block(combo);
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // Selects the first item that begins with the text, ignoring case.
            combo->setCurrentIndex(FindComboPrefix(combo, text));
        }
        return;
    }
    const QString current = combo->currentText();
    m_writes.append([&text, current] { text = current; });
}

void DataExchange::ListIndex(int id, int& index)
{
    if (m_failed)
        return;
    auto* list = qobject_cast<QListWidget*>(Control(id));
    if (!list)
        return;
    if (!m_saving) {
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
        return;
    }
    const int current = list->currentRow();
    m_writes.append([&index, current] { index = current; });
}

void DataExchange::Slider(int id, int& position)
{
    if (m_failed)
        return;
    auto* slider = qobject_cast<QSlider*>(Control(id));
    if (!slider)
        return;
    if (!m_saving) {
        const QSignalBlocker block(slider);
        slider->setValue(position);
        return;
    }
    const int current = slider->value();
    m_writes.append([&position, current] { position = current; });
}

void DataExchange::Time(int id, QTime& time)
{
    if (m_failed)
        return;
    auto* edit = qobject_cast<QTimeEdit*>(Control(id));
    if (!edit)
        return;
    if (!m_saving) {
        const QSignalBlocker block(edit);
        edit->setTime(time.isValid() ? time : QTime(0, 0));
        return;
    }
    const QTime current = edit->time();
    m_writes.append([&time, current] { time = current; });
}

void DataExchange::Commit()
{
    if (m_failed)
        return;
    for (const auto& write : m_writes)
        write();
    m_writes.clear();
}
