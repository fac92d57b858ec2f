// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/farlo/FarloDlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "FarloResourceIds.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/ResImages.h"
#include "utilities/farlo/UserSettingsEraser.h"

CFarloDlg::CFarloDlg(const CUninstallInfo& info, bool french, QWidget* parent)
    : ResourceDialog(IDD_FARLO, parent), m_info(info), m_french(french)
{
    // Enter and Escape do nothing here: only the two buttons end the dialog.
    SetEnterIsOk(false);
    SetEscapeIsCancel(false);
    // A button in a dialog takes Enter as a click of its own while it has
    // the focus (or is the default one), before the dialog sees the key:
    // none of them may, or Enter would end the dialog and erase data.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

bool CFarloDlg::OnInitDialog()
{
    const QIcon icon = LoadIconResource(IDI_FARLO);
    if (!icon.isNull())
        setWindowIcon(icon);
    if (auto* text = Item<QLabel>(IDC_REINSTALL_TEXT)) {
        text->setText(LoadResString(IDS_REINSTALL_TEXT));
        text->setWordWrap(true);
    }
    if (auto* feedback = Item<QAbstractButton>(IDC_SEND_FEEDBACK))
        feedback->setChecked(true);
    // No close box: the window's Close command does nothing.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    return true;
}

void CFarloDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void CFarloDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter ends nothing here, not even through a focused button: the user
    // has to choose one of the two buttons (Space or a click).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    ResourceDialog::keyPressEvent(event);
}

void CFarloDlg::OnCommand(int id)
{
    if (id == IDC_CONTINUE_REINSTALL)
        EndDialog(IDOK);
    else if (id == IDC_CONTINUE_NO_REINSTALL)
        OnContinueWithoutReinstall();
}

void CFarloDlg::OnContinueWithoutReinstall()
{
    const auto* erase = Item<QAbstractButton>(IDC_ERASE_DATA);
    const auto* feedback = Item<QAbstractButton>(IDC_SEND_FEEDBACK);
    // The page's server is a setting of the product, which erasing takes away.
    const QUrl url(BuildFeedbackUrl(GetWebServer(), m_info.AppID, m_french));
    if (erase && erase->isChecked())
        EraseUserData();
    if (feedback && feedback->isChecked())
        CurrentUrlOpener()->OpenUrl(url, UrlOrigin::Outside);
    EndDialog(IDOK);
}

void CFarloDlg::EraseUserData()
{
    EraseUserSettings(EraseUninstallDataFolders(m_info));
}
