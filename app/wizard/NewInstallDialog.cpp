// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/wizard/NewInstallDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/HelpPages.h"
#include "app/frame/MainFrame.h"
#include "app/wizard/NewInstallFinishPage.h"
#include "app/wizard/NewInstallIntroPage.h"
#include "app/wizard/NewInstallScreensaverPage.h"
#include "app/wizard/NewInstallWallpaperPage.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ResImages.h"
#include "platform/ui/ResourceDialog.h"

namespace {

// The label of a wizard button: the string that has the button's id.
QString ButtonText(int id, const char* fallback)
{
    const QString text = LoadResString(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Enter goes to the page's default button (Next or Finish) even while
    // another button has the focus, as in a wizard of the system.
    button->setAutoDefault(false);
    return button;
}
} // namespace

CNewInstallDialog::CNewInstallDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CNewInstallDialog"));
    setWindowTitle(QStringLiteral("New installation setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(LoadIconResource(IDR_MAINFRAME));

    m_stack = new QStackedWidget(this);
    m_introPage = new CNewInstallIntroPage(this);
    m_wallpaperPage = new CNewInstallWallpaperPage(this);
    m_screensaverPage = new CNewInstallScreensaverPage(this);
    m_finishPage = new CNewInstallFinishPage(this);
    for (CWizardPage* page : {static_cast<CWizardPage*>(m_introPage), static_cast<CWizardPage*>(m_wallpaperPage),
                              static_cast<CWizardPage*>(m_screensaverPage), static_cast<CWizardPage*>(m_finishPage)})
        AddPage(page);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_back = MakeButton(this, ID_WIZBACK, ButtonText(ID_WIZBACK, "< &Back"));
    m_next = MakeButton(this, ID_WIZNEXT, ButtonText(ID_WIZNEXT, "&Next >"));
    m_finish = MakeButton(this, ID_WIZFINISH, ButtonText(ID_WIZFINISH, "Finish"));
    // A sheet's Cancel and Help buttons exist but the wizard hides them.
    QPushButton* cancel = MakeButton(this, IDCANCEL, QStringLiteral("Cancel"));
    QPushButton* help = MakeButton(this, IDHELP, QStringLiteral("Help"));
    cancel->hide();
    help->hide();
    connect(m_back, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { accept(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_finish);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    layout->addWidget(line);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    SetActivePage(0);
}

CNewInstallDialog::~CNewInstallDialog() = default;

void CNewInstallDialog::AddPage(CWizardPage* page)
{
    page->SetSheet(this);
    m_stack->addWidget(page);
    m_pages.append(page);
}

int CNewInstallDialog::GetActiveIndex() const
{
    return m_stack->currentIndex();
}

CWizardPage* CNewInstallDialog::GetPage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

bool CNewInstallDialog::SetActivePage(int index)
{
    CWizardPage* page = GetPage(index);
    if (!page)
        return false;
    m_stack->setCurrentWidget(page);
    page->show();
    // The template's caption is the wizard's title on that page.
    if (!page->Caption().isEmpty())
        setWindowTitle(page->Caption());
    page->OnSetActive();
    return true;
}

void CNewInstallDialog::SetWizardButtons(int buttons)
{
    m_back->setEnabled(buttons & PSWIZB_BACK);
    // Finish takes the place of Next on the last page, and becomes the
    // default button with it.
    const bool finish = buttons & PSWIZB_FINISH;
    QPushButton* shown = finish ? m_finish : m_next;
    QPushButton* hidden = finish ? m_next : m_finish;
    shown->setVisible(true);
    hidden->setVisible(false);
    m_next->setEnabled(buttons & PSWIZB_NEXT);
    shown->setDefault(true);
    // The focus on a button of the sheet (Next just clicked, or hidden now
    // and fallen to Back) moves to the default one, so that Return goes on
    // instead of back; the focus inside a page stays where the user put it.
    QWidget* focus = focusWidget();
    if (!focus || focus == m_back || focus == m_next || focus == m_finish)
        shown->setFocus();
}

void CNewInstallDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        OpenHelpPage(this, 0);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CNewInstallDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // At the first start the main window is not shown yet: Qt would centre
    // the wizard on that hidden window's corner. It opens in the middle of
    // the screen instead (over a visible parent, Qt's own placement stands).
    if (parentWidget() && parentWidget()->isVisible())
        return;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void CNewInstallDialog::OnBack()
{
    SetActivePage(GetActiveIndex() - 1);
}

void CNewInstallDialog::OnNext()
{
    SetActivePage(GetActiveIndex() + 1);
}

void InstallFirstRunWizardHook(FrameDialogs& dialogs)
{
    dialogs.runFirstRunWizard = [](CMainFrame& frame) {
        CNewInstallDialog wizard(&frame);
        wizard.DoModal();
    };
}
