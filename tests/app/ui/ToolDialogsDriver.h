// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Helpers of the dialog tests: answering the modal dialogs that a click
// opens, as the user does, and reading the message-box log.

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "tests/support/ModalDriver.h"

// Clicks a push button of a window by its resource id.
inline void ClickId(QWidget* window, int id)
{
    auto* button = window->findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(button) << "button " << id;
    ASSERT_TRUE(button->isEnabled()) << "button " << id << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text of an edit by typing, as the user does.
inline void TypeInto(QWidget* window, int id, const QString& text)
{
    auto* edit = window->findChild<QLineEdit*>(QString::number(id), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Clicks a row of a list view (report view) or a tree.
inline void ClickRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_TRUE(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Clicks a check box or radio button on its box, as the user does (a click
// beyond the end of its text does nothing).
inline void ClickBox(QWidget* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
