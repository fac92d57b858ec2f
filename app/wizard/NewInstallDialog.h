// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QDialog>
#include <QList>

struct FrameDialogs;
class CWizardPage;
class CNewInstallIntroPage;
class CNewInstallWallpaperPage;
class CNewInstallScreensaverPage;
class CNewInstallFinishPage;
class QPushButton;
class QStackedWidget;

// The first-run wizard: four pages the user walks through with Back and
// Next, ending with Finish. Each choice takes effect on its page the moment
// it is made; finishing or closing (Escape) stores nothing further. The
// sheet's Cancel and Help buttons are hidden.
class CNewInstallDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit CNewInstallDialog(QWidget* parent = nullptr);
    ~CNewInstallDialog() override;

    int DoModal() { return exec(); }

    // Which buttons the shown page offers (WizardButtons).
    void SetWizardButtons(int buttons);
    int GetActiveIndex() const;
    CWizardPage* GetPage(int index) const;
    int GetPageCount() const { return int(m_pages.size()); }
    bool SetActivePage(int index);

  protected:
    void showEvent(QShowEvent* event) override;
    // F1 opens the help's start page (the wizard has no page of its own).
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void AddPage(CWizardPage* page);
    void OnBack();
    void OnNext();

    CNewInstallIntroPage* m_introPage = nullptr;
    CNewInstallWallpaperPage* m_wallpaperPage = nullptr;
    CNewInstallScreensaverPage* m_screensaverPage = nullptr;
    CNewInstallFinishPage* m_finishPage = nullptr;
    QList<CWizardPage*> m_pages;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    bool m_placed = false;
};

// Fills the frame's hook that runs the wizard at the first start.
void InstallFirstRunWizardHook(FrameDialogs& dialogs);
