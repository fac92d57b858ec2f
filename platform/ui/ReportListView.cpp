// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ReportListView.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {
// Keeps a flat list of rows in a QTreeWidget and addresses them by index. Beside its texts, a row
// carries hidden values in column 0: the caller's number, its image index and the check state last
// reported. Qt signals any change of an item through itemChanged, so the constructor's handler
// compares the check state with the reported one to pick out real toggles, then announces and
// emits them. Code that changes a check without reporting it must keep the two in step, as
// SetCheck does.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kLastCheckRole = Qt::UserRole + 3; // the check state last reported
} // namespace

ReportListView::ReportListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Removes Qt's initial column, so that InsertColumn starts from an empty list of headings.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_checkBoxes || column != 0)
            return;
        const bool checked = item->checkState(0) == Qt::Checked;
        // Changes of text, image or data in column 0 arrive here too; their check state equals the
        // stored one, so they stop here.
        if (item->data(0, kLastCheckRole).toBool() == checked)
            return;
        {
            // Storing the state is itself an item change. The block must end before the emit
            // below, since itemCheckChanged is a signal of this same object and would be dropped.
            const QSignalBlocker block(this);
            item->setData(0, kLastCheckRole, checked);
        }
        AnnounceCheck(indexOfTopLevelItem(item));
        emit itemCheckChanged(indexOfTopLevelItem(item), checked);
    });
}

void ReportListView::AnnounceCheck(int row)
{
    // Qt tells a screen reader of a changed item only as changed data, which
    // it does not read; a user who ticks an item with the space bar must hear
    // its new state.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface* cell = table && row >= 0 ? table->cellAt(row, 0) : nullptr;
    if (!cell)
        return;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is set for unticking as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
}

int ReportListView::InsertColumn(int column, const QString& heading, int width)
{
    QStringList labels;
    for (int i = 0; i < columnCount(); ++i)
        labels.append(headerItem()->text(i));
    column = qBound(0, column, int(labels.size()));
    labels.insert(column, heading);
    setColumnCount(int(labels.size()));
    setHeaderLabels(labels);
    setColumnWidth(column, width);
    return column;
}

void ReportListView::SetImageList(const QList<QIcon>& images, const QSize& iconSize)
{
    m_images = images;
    setIconSize(iconSize);
    // Rows keep their image index, so a new list also gives icons to rows inserted before it.
    for (int i = 0; i < topLevelItemCount(); ++i)
        SetItemImage(i, topLevelItem(i)->data(0, kImageRole).toInt());
}

int ReportListView::InsertItem(int index, const QString& text, int image)
{
    index = qBound(0, index, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kImageRole, image);
    if (image >= 0 && image < m_images.size())
        item->setIcon(0, m_images[image]);
    // Applies to rows inserted after SetCheckBoxes(true). The unset last-reported state reads as
    // false, which matches Unchecked, so the first tick is reported.
    if (m_checkBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    QSignalBlocker block(this);
    insertTopLevelItem(index, item);
    return index;
}

bool ReportListView::SetItemText(int index, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item || column < 0 || column >= columnCount())
        return false;
    item->setText(column, text);
    return true;
}

QString ReportListView::GetItemText(int index, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->text(column) : QString();
}

bool ReportListView::SetItemImage(int index, int image)
{
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item)
        return false;
    item->setData(0, kImageRole, image);
    item->setIcon(0, image >= 0 && image < m_images.size() ? m_images[image] : QIcon());
    return true;
}

void ReportListView::SetItemData(int index, qint64 value)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setData(0, kDataRole, value);
}

qint64 ReportListView::GetItemData(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->data(0, kDataRole).toLongLong() : 0;
}

void ReportListView::SetCheck(int index, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        // Blocked so that a check set by code is not reported as a toggle. Without the stored
        // state below, a row ticked here and then unticked by the user would compare false with
        // false and go unreported.
        QSignalBlocker block(this);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, kLastCheckRole, checked);
    }
}

bool ReportListView::GetCheck(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item && item->checkState(0) == Qt::Checked;
}

bool ReportListView::DeleteItem(int index)
{
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item)
        return false;
    // Taking the item out hands its ownership to the caller, hence the delete. Later rows move up
    // by one.
    delete takeTopLevelItem(index);
    return true;
}

int ReportListView::GetSelectedIndex() const
{
    const QList<int> selected = GetSelectedIndexes();
    return selected.isEmpty() ? -1 : selected.first();
}

QList<int> ReportListView::GetSelectedIndexes() const
{
    QList<int> rows;
    // Walks the rows from the top, so the result ascends and GetSelectedIndex gets the topmost
    // one.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            rows.append(i);
    }
    return rows;
}

void ReportListView::SelectItem(int index, bool exclusive)
{
    // Done before the index is looked up: SelectItem(-1) just clears the selection.
    if (exclusive)
        clearSelection();
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        item->setSelected(true);
        // Moves the keyboard focus row along; NoUpdate leaves the selection as set above.
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        scrollToItem(item);
    }
}

QPoint ReportListView::KeyboardMenuPosition()
{
    QTreeWidgetItem* row = currentItem();
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem*> selected = selectedItems();
        row = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!row)
        return viewport()->mapTo(this, QPoint(0, 0));
    // Scrolling comes first because the rectangle depends on the scroll position. Clipping keeps
    // the menu in sight: a row 600 pixels wide in a viewport of 200 gives a centre near 100, not
    // 300.
    scrollToItem(row);
    const QRect rect = visualItemRect(row).intersected(viewport()->rect());
    return viewport()->mapTo(this, rect.isEmpty() ? QPoint(0, 0) : rect.center());
}

void ReportListView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
        event->accept();
        const QPoint at = KeyboardMenuPosition();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), modifiers);
        // Delivered before the call returns, so the event may live on the stack.
        QApplication::sendEvent(this, &menu);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
