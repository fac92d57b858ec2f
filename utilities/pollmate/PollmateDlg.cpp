// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/pollmate/PollmateDlg.h"

#include <iterator>

#include <QAbstractButton>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimerEvent>

#include "PollmateResourceIds.h"
#include "engine/settings/Settings.h"
#include "lib/ui/PZHyperLinkCtrl.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ResImages.h"

// Checks for a newer version on a worker thread while the dialog stays responsive. OnInitDialog
// starts the thread, which fills m_reply and queues OnDisplayCheckResults to the dialog's own
// thread; that chooses the new state, and UpdateCheckStatus makes the controls match it. One timer
// moves the progress bar, another counts down to closing by itself. The thread uses members of the
// dialog, so OnOK, OnCancel and the destructor set m_cancel and join it before going on.
CPollmateDlg::CPollmateDlg(const VersionCheckParameters& params, AppLanguage language, QWidget* parent)
    : ResourceDialog(IDD_POLLMATE, parent), m_params(params), m_language(language)
{
}

// Covers a dialog destroyed without OnOK or OnCancel: destroying a std::thread that is still
// joinable would terminate the program. After either of them there is nothing left to join.
CPollmateDlg::~CPollmateDlg()
{
    m_cancel = true;
    WaitForWorker();
}

void CPollmateDlg::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_NEW_RELEASE_DATE, m_newReleaseDate);
    dx.Text(IDC_NEW_VERSION, m_newVersion);
    dx.Text(IDC_CURRENT_RELEASE_DATE, m_currentReleaseDate);
    dx.Text(IDC_CURRENT_VERSION, m_currentVersion);
    dx.Text(IDC_STATUS_TEXT, m_statusText);
}

bool CPollmateDlg::OnInitDialog()
{
    const QIcon icon = LoadIconResource(IDI_POLLMATE);
    if (!icon.isNull())
        setWindowIcon(icon);

    m_homePageLink = SubclassItem(IDC_HOMEPAGE_LINK, new CPZHyperLinkCtrl(this));
    m_downloadLink = SubclassItem(IDC_DOWNLOAD_LINK, new CPZHyperLinkCtrl(this));
    // Every address here comes from the command line or the server's answer,
    // so the links open web pages only (their default).
    m_homePageLink->setText(m_params.homePageUrl);
    m_homePageLink->SetURL(m_params.homePageUrl);
    m_downloadLink->setText(QString());
    m_downloadLink->SetURL(QString());
    // The links replace the controls made from the dialog's template and so
    // come last in the Tab order; Tab goes down the dialog instead, left to
    // right within a row.
    QWidget* order[] = {m_downloadLink, Item(IDCANCEL), m_homePageLink, Item(IDOK)};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        if (order[i - 1] && order[i])
            QWidget::setTabOrder(order[i - 1], order[i]);
    }

    m_currentVersion = FormatVersionWithBeta(m_params.appVersion, m_params.appVersionBeta);
    m_currentReleaseDate = m_params.releaseDate;

    m_progress = Item<QProgressBar>(IDC_PROGRESS);
    if (m_progress) {
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
        m_progress->setTextVisible(false);
    }
    // Writes to both links and the progress bar, so it has to come after they are set up.
    UpdateCheckStatus();

    setWindowTitle(m_params.name + QStringLiteral(" : ") + windowTitle());
    // The plain caption is kept because the countdown builds the button's text from it anew at
    // each tick.
    if (auto* close = Item<QAbstractButton>(IDOK))
        m_closeText = close->text();

    m_requestUrl = BuildVersionCheckUrl(GetDownloadServer(), m_params, m_language);
    m_progressTimer = startTimer(100);
    // Started last, since the thread reads m_requestUrl at once.
    m_worker = std::thread([this] { VersionCheckThreadProc(); });
    return true;
}

void CPollmateDlg::VersionCheckThreadProc()
{
    const bool succeeded = DownloadProductVersions(m_requestUrl, m_reply, &m_cancel);
    m_checkSucceeded = succeeded;
    m_checkDone = true;
    // Queued because widgets may be touched only in the dialog's thread; by now m_reply and both
    // flags are complete.
    QMetaObject::invokeMethod(this, &CPollmateDlg::OnDisplayCheckResults, Qt::QueuedConnection);
}

void CPollmateDlg::OnDisplayCheckResults()
{
    if (m_state != VersionCheckChecking)
        return;
    m_state = DecideVersionCheckState(m_checkDone && m_checkSucceeded, m_reply, m_params.releaseDate);
    // Only an up-to-date result closes by itself; a newer version or a failed check stays until
    // the user has seen it.
    if (m_state == VersionCheckUpToDate && m_params.autoClose && m_autoCloseTimer == 0)
        m_autoCloseTimer = startTimer(1000);
    UpdateCheckStatus();
}

void CPollmateDlg::UpdateCheckStatus()
{
    // Indexed by m_state, so the order has to follow the values of the states.
    static constexpr int texts[] = {0, IDS_CHECKING, IDS_NEWER_FOUND, IDS_UP_TO_DATE, IDS_CHECK_FAILED};
    m_statusText = LoadResString(texts[m_state]);

    const bool checking = m_state == VersionCheckChecking;
    if (!checking)
        StopTimer(m_progressTimer);
    if (m_progress)
        m_progress->setVisible(checking);
    // Cancel shows during the check and Close after it, so the two are not offered together.
    if (QWidget* cancel = Item(IDCANCEL))
        cancel->setVisible(checking);
    if (QWidget* close = Item(IDOK))
        close->setVisible(!checking);

    if (m_state == VersionCheckNewerFound) {
        m_downloadLink->setText(m_reply.DownloadURL);
        m_downloadLink->SetURL(m_reply.DownloadURL);
        m_newVersion = FormatVersionWithBeta(m_reply.AppVersion, m_reply.AppVersionBeta);
        m_newReleaseDate = m_reply.ReleaseDate;
        // The server's home page replaces the one from the command line.
        m_params.homePageUrl = m_reply.HomePageURL;
        m_homePageLink->setText(m_params.homePageUrl);
        m_homePageLink->SetURL(m_params.homePageUrl);
        raise();
        activateWindow();
    }
    // Without a download there is no link to show or reach with Tab.
    m_downloadLink->setVisible(!m_downloadLink->GetURL().isEmpty());
    UpdateData(false);
}

void CPollmateDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_progressTimer && m_progressTimer != 0) {
        if (m_progress) {
            // The bar only shows that work goes on, not how much is done: one step each 100 ms,
            // and back to 0 after 100, about every ten seconds.
            const int next = m_progress->value() + 1;
            m_progress->setValue(next > 100 ? 0 : next);
        }
    } else if (event->timerId() == m_autoCloseTimer && m_autoCloseTimer != 0) {
        if (auto* close = Item<QAbstractButton>(IDOK))
            close->setText(QStringLiteral("%1 (%2)").arg(m_closeText).arg(m_countdown));
        // Lowered after it is shown: starting from 2, the ticks show 2, 1 and 0, and the tick that
        // shows 0 also makes it -1 and closes the dialog.
        --m_countdown;
        if (m_countdown < 0) {
            StopTimer(m_autoCloseTimer);
            // Queued so that the dialog ends after this timer event has returned; the QPointer is
            // null if the dialog is destroyed before then.
            QMetaObject::invokeMethod(
                this,
                [self = QPointer(this)] {
                    if (self)
                        self->OnOK();
                },
                Qt::QueuedConnection);
        }
    } else {
        ResourceDialog::timerEvent(event);
    }
}

void CPollmateDlg::StopTimer(int& timerId)
{
    if (timerId != 0) {
        killTimer(timerId);
        // Zero marks a stopped timer, which makes a second stop harmless and is what timerEvent
        // tests for.
        timerId = 0;
    }
}

void CPollmateDlg::WaitForWorker()
{
    // Blocks until the thread ends, so callers set m_cancel first; otherwise they would sit
    // through the whole download.
    if (m_worker.joinable())
        m_worker.join();
}

void CPollmateDlg::OnOK()
{
    // Closing during the check abandons the download instead of waiting for it.
    m_cancel = true;
    StopTimer(m_progressTimer);
    StopTimer(m_autoCloseTimer);
    WaitForWorker();
    EndDialog(IDOK);
}

// Takes the same steps as OnOK and differs only in the result.
void CPollmateDlg::OnCancel()
{
    m_cancel = true;
    StopTimer(m_progressTimer);
    StopTimer(m_autoCloseTimer);
    WaitForWorker();
    EndDialog(IDCANCEL);
}
