// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPushButton>

class QMenu;

// A button that drops its menu below itself on any click (or Space/Enter) and
// then reports the chosen item: MenuResult() is the command id of the chosen
// action (its data), 0 when the menu was closed without a choice, and
// menuChosen(id) is emitted for a choice.
class MenuButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit MenuButton(QWidget* parent = nullptr);

    // The menu is not owned.
    void SetMenu(QMenu* menu) { m_menu = menu; }
    QMenu* Menu() const { return m_menu; }
    int MenuResult() const { return m_result; }

    // Drops the menu now (what a click does).
    void DropMenu();

  signals:
    void menuChosen(int commandId);

  private:
    QMenu* m_menu = nullptr;
    int m_result = 0;
};
