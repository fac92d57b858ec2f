// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

// A list view in report mode: columns with headers, one row per item, an
// optional icon from the view's image list in the first column and optional
// check boxes. Rows are addressed by index as in the Windows list view.
class ReportListView : public QTreeWidget
{
    Q_OBJECT
  public:
    explicit ReportListView(QWidget* parent = nullptr);

    int InsertColumn(int column, const QString& heading, int width);
    void SetImageList(const QList<QIcon>& images, const QSize& iconSize = QSize(16, 16));
    void SetCheckBoxes(bool on) { m_checkBoxes = on; }

    // Inserts a row at index (clamped to the count); returns its index.
    int InsertItem(int index, const QString& text, int image = -1);
    bool SetItemText(int index, int column, const QString& text);
    QString GetItemText(int index, int column) const;
    bool SetItemImage(int index, int image);
    void SetItemData(int index, qint64 value);
    qint64 GetItemData(int index) const;
    void SetCheck(int index, bool checked);
    bool GetCheck(int index) const;
    bool DeleteItem(int index);
    void DeleteAllItems() { clear(); }
    int GetItemCount() const { return topLevelItemCount(); }
    // First selected row, -1 for none.
    int GetSelectedIndex() const;
    QList<int> GetSelectedIndexes() const;
    void SelectItem(int index, bool exclusive = true);

    // Where a context menu asked for from the keyboard opens, in the view's
    // own coordinates: at the selected row (the current row when it is
    // selected), brought into view; at the top of the rows, below the
    // column headers, when no row is selected.
    QPoint KeyboardMenuPosition();

  signals:
    // A check box was toggled by the user.
    void itemCheckChanged(int index, bool checked);

  protected:
    // Shift+F10 and the Menu key ask for the context menu, as on Windows: the
    // view receives a keyboard context-menu event at KeyboardMenuPosition.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Tells a screen reader the new check state of a row.
    void AnnounceCheck(int row);

    QList<QIcon> m_images;
    bool m_checkBoxes = false;
};
