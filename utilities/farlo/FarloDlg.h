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
    enum
    {
        IDD = 102
    };
    enum
    {
        IDC_ERASE_DATA = 1003,
        IDC_SEND_FEEDBACK = 1004,
        IDC_CONTINUE_REINSTALL = 1010,
        IDC_CONTINUE_NO_REINSTALL = 1011,
        IDC_REINSTALL_TEXT = 1012,
    };

    CFarloDlg(const CUninstallInfo& info, bool french, QWidget* parent = nullptr);

    // Deletes the data folders the description names (never outside the
    // product's company folders).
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
