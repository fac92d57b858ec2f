// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "platform/ui/ResourceDialog.h"

struct FrameDialogs;
class CPZHyperLinkCtrl;

// The About box: the product's name and version, the maker's notices, links
// to the maker's and the product's web pages and a legal warning. F1 opens
// the help at its start page. Nothing is stored.
class CAboutDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    explicit CAboutDialog(QWidget* parent = nullptr);

    CPZHyperLinkCtrl* MakerLink() const { return m_makerLink; }
    CPZHyperLinkCtrl* ProductLink() const { return m_productLink; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

  private:
    CPZHyperLinkCtrl* m_makerLink = nullptr;
    CPZHyperLinkCtrl* m_productLink = nullptr;
    QString m_strVersion;
};

// Fills the frame's hook of the About command.
void InstallAboutDialogHook(FrameDialogs& dialogs);
