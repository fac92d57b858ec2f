// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Makes the drop-down's choice the selected item of its list (which Qt
// selects only while the list is dropped down).
void SelectChoice(QComboBox* combo)
{
    QItemSelectionModel* selection = combo->view() ? combo->view()->selectionModel() : nullptr;
    if (!selection)
        return;
    // With no choice the current index is -1, which gives an invalid model index, and the list's
    // selection is cleared.
    const QModelIndex choice =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    if (!choice.isValid())
        selection->clear();
    else if (!selection->isSelected(choice))
        selection->setCurrentIndex(choice, QItemSelectionModel::ClearAndSelect);
}

// Keeps the list of a drop-down on its choice, so that a screen reader finds
// the choice as the list's selected item, and tells it each change of choice
// as a change of text (the removed and the inserted choice).
class ChoiceAnnouncer : public QObject
{
  public:
    // Serves as the object name by which Announce finds an announcer that is already there.
    static constexpr QLatin1StringView kName{"ChoiceAnnouncer"};

    // The combo box is the parent, so the announcer goes when it goes. The text is taken now so
    // that the first change has a previous choice to report.
    explicit ChoiceAnnouncer(QComboBox* combo) : QObject(combo), m_combo(combo), m_choice(combo->currentText())
    {
        setObjectName(kName);
        connect(combo, &QComboBox::currentIndexChanged, this, &ChoiceAnnouncer::Changed);
        SelectChoice(combo);
    }

  private:
    // The list is brought into step first, even when the text is the same: going from one "Red" to
    // another "Red" further down moves the selected item but sends no text event.
    void Changed()
    {
        SelectChoice(m_combo);
        const QString choice = m_combo->currentText();
        if (choice == m_choice)
            return;
        const QString previous = m_choice;
        m_choice = choice;
        // An editable box's edit tells its own changes.
        if (QAccessible::isActive() && !m_combo->isEditable()) {
            // At offset 0 the old text is removed and the new one inserted, such as "Red" replaced
            // by "Blue".
            QAccessibleTextUpdateEvent event(m_combo, 0, previous, choice);
            QAccessible::updateAccessibility(&event);
        }
    }

    QPointer<QComboBox> m_combo;
    QString m_choice;
};

void Announce(QComboBox* combo)
{
    // (By name: the announcer has no meta-object of its own.)
    if (!combo->findChild<QObject*>(ChoiceAnnouncer::kName, Qt::FindDirectChildrenOnly))
        new ChoiceAnnouncer(combo);
}

// Gives each drop-down its announcer before it first shows, so that the first
// change of choice is told too.
class ComboWatcher : public QObject
{
  public:
    using QObject::QObject;

  protected:
    // Installed on the application, so it sees the events of other objects and picks out combo
    // boxes as they are polished. It returns false so that each event still reaches its receiver.
    // Announce does nothing for a box that already has its announcer.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* combo = qobject_cast<QComboBox*>(watched))
                Announce(combo);
        }
        return false;
    }
};

// Qt asks with the object's class name and then with those of its base classes, so subclasses of
// QComboBox get here too. Null leaves the object to other factories. Announcing here also covers
// boxes polished before the watcher was installed.
QAccessibleInterface* ComboFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox")) {
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            Announce(combo);
            return new AccessibleComboBox(combo);
        }
    }
    return nullptr;
}

} // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

// The casts matter: with several base classes each interface lies at its own address, and the
// caller uses the void pointer as exactly the type it asked for.
void* AccessibleComboBox::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void AccessibleComboBox::Install()
{
    // A static's initializer runs once, so further calls add no second factory or filter. Call
    // this after the application object exists, since the watcher is installed only then.
    static const bool installed = [] {
        QAccessible::installFactory(ComboFactory);
        if (qApp)
            qApp->installEventFilter(new ComboWatcher(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

QComboBox* AccessibleComboBox::Combo() const
{
    // The cast holds because the constructor takes nothing but a QComboBox.
    return static_cast<QComboBox*>(widget());
}

// In an editable box the edit's text counts, which may be something typed that is not in the list.
QString AccessibleComboBox::Choice() const
{
    return Combo()->isEditable() && Combo()->lineEdit() ? Combo()->lineEdit()->text() : Combo()->currentText();
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // The label; only a box that has none is named by its value.
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? text(QAccessible::Value) : name;
    }
    case QAccessible::Value:
        return Choice();
    default:
        return QAccessibleWidget::text(t);
    }
}

int AccessibleComboBox::childCount() const
{
    // The list that drops down, then the edit of an editable box.
    return Combo()->isEditable() && Combo()->lineEdit() ? 2 : 1;
}

// Index 0 is the list and 1 the edit, in step with childCount() and indexOfChild(). A list that is
// open keeps its own selection, as the user may be moving through it.
QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    // The list is read as it is when asked for, whatever refilled it since.
    if (index == 0 && !Combo()->view()->isVisible())
        SelectChoice(Combo());
    if (index == 0)
        return QAccessible::queryAccessibleInterface(Combo()->view());
    if (index == 1 && Combo()->isEditable() && Combo()->lineEdit())
        return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    if (child->object() == Combo()->view())
        return 0;
    if (Combo()->isEditable() && child->object() == Combo()->lineEdit())
        return 1;
    return -1;
}

// Takes screen coordinates, hence the mapping to global. Only the edit is ever found; any other
// point gives null, even one over the open list.
QAccessibleInterface* AccessibleComboBox::childAt(int x, int y) const
{
    if (Combo()->isEditable() && Combo()->lineEdit()) {
        const QRect edit(Combo()->lineEdit()->mapToGlobal(QPoint(0, 0)), Combo()->lineEdit()->size());
        if (edit.contains(x, y))
            return child(1);
    }
    return nullptr;
}

QStringList AccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

// Both actions do the same: they open the list, or close it if it is open.
void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString&) const
{
    return {};
}

void AccessibleComboBox::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

// The choice is offered as text to read, without a caret or a selection, so the queries answer 0
// and the setters do nothing.
int AccessibleComboBox::selectionCount() const
{
    return 0;
}

void AccessibleComboBox::addSelection(int, int) {}

void AccessibleComboBox::removeSelection(int) {}

void AccessibleComboBox::setSelection(int, int, int) {}

int AccessibleComboBox::cursorPosition() const
{
    return 0;
}

void AccessibleComboBox::setCursorPosition(int) {}

// Offsets are brought into range, and a negative or too large end means the end of the text. For
// "Blue", (1, -1) gives "lue", while (9, 4) moves the start to 4 and gives an empty string.
QString AccessibleComboBox::text(int startOffset, int endOffset) const
{
    const QString choice = Choice();
    startOffset = qBound(0, startOffset, int(choice.size()));
    if (endOffset < 0 || endOffset > choice.size())
        endOffset = int(choice.size());
    return endOffset > startOffset ? choice.mid(startOffset, endOffset - startOffset) : QString();
}

int AccessibleComboBox::characterCount() const
{
    return int(Choice().size());
}

QRect AccessibleComboBox::characterRect(int) const
{
    return {};
}

int AccessibleComboBox::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void AccessibleComboBox::scrollToSubstring(int, int) {}

// Reports the whole text as one run without attributes, whatever the offset.
QString AccessibleComboBox::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QVariant AccessibleComboBox::currentValue() const
{
    return Combo()->currentIndex();
}

// A value that is no number or lies outside the list is ignored: with three items 0 to 2 are
// taken, and -1 cannot be used to clear the choice.
void AccessibleComboBox::setCurrentValue(const QVariant& value)
{
    bool ok = false;
    const int index = value.toInt(&ok);
    if (ok && index >= 0 && index < Combo()->count())
        Combo()->setCurrentIndex(index);
}

QVariant AccessibleComboBox::maximumValue() const
{
    // An empty list gives 0 rather than -1, so the maximum never falls below the minimum.
    return qMax(0, Combo()->count() - 1);
}

QVariant AccessibleComboBox::minimumValue() const
{
    return 0;
}

QVariant AccessibleComboBox::minimumStepSize() const
{
    return 1;
}
