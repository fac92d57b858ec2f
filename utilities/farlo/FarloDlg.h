// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/ui/ResourceDialog.h"
#include "utilities/farlo/UninstallInfo.h"

// The uninstall options dialog: "Continue uninstalling" for a later
// reinstall changes nothing; the other one erases the product's data folders
// and opens the feedback page when asked. Nothing else closes it.
class CFarloDlg : public ResourceDialog
{
    Q_OBJECT
  public:
    CFarloDlg(const CUninstallInfo& info, bool french, QWidget* parent = nullptr);

    // Deletes the data folders the description names (never outside the
    // product's company folders) and the product's settings of the user.
    void EraseUserData();

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnCommand(int id) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnContinueWithoutReinstall();

    const CUninstallInfo& m_info;
    bool m_french;
};
