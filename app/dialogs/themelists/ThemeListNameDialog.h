// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "platform/ui/ResourceDialog.h"

// The small dialog in which the user types the name of a theme list (for a
// new list or a new name). Its users set m_strName, run DoModal and read the
// name back after IDOK. OK stays disabled while the name is empty; whether a
// name is acceptable is decided by the folder operation that receives it.
class CThemeListNameDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    static constexpr int kMaxNameLength = 32;

    explicit CThemeListNameDialog(QWidget* parent = nullptr);

    QString m_strName;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

  private:
    void OnEnChangeName();
};
