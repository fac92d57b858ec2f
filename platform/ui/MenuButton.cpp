// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/MenuButton.h"

#include <QAction>
#include <QMenu>

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &MenuButton::DropMenu);
}

void MenuButton::DropMenu()
{
    m_result = 0;
    if (!m_menu)
        return;
    setDown(true);
    // The action triggered while the menu is up, however it was chosen.
    QAction* chosen = nullptr;
    const auto connection = connect(m_menu, &QMenu::triggered, this, [&chosen](QAction* action) { chosen = action; });
    QAction* returned = m_menu->exec(mapToGlobal(QPoint(0, height())));
    disconnect(connection);
    if (!chosen)
        chosen = returned;
    setDown(false);
    if (chosen) {
        m_result = chosen->data().toInt();
        emit menuChosen(m_result);
    }
}
