// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QString>

#include "platform/ui/ResourceDialog.h"
#include "utilities/pollmate/VersionCheck.h"

class CPZHyperLinkCtrl;
class QProgressBar;

// The "Check for updates" dialog: asks the download server for the latest
// version on a worker thread while a progress bar runs, then shows whether a
// newer version exists, and can close itself a few seconds after finding none.
class CPollmateDlg : public ResourceDialog
{
    Q_OBJECT
  public:
    static constexpr int kProgressTimer = 1001;
    static constexpr int kAutoCloseTimer = 1002;

    CPollmateDlg(const VersionCheckParameters& params, AppLanguage language, QWidget* parent = nullptr);
    ~CPollmateDlg() override;

    VersionCheckState State() const { return m_state; }
    QString RequestUrl() const { return m_requestUrl; }
    int Countdown() const { return m_countdown; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    void timerEvent(QTimerEvent* event) override;

  private slots:
    // The worker's "CAppUpdateDialog_DisplayCheckResults".
    void OnDisplayCheckResults();

  private:
    void UpdateCheckStatus();
    void StopTimer(int& timerId);
    void WaitForWorker();
    void VersionCheckThreadProc();

    VersionCheckParameters m_params;
    AppLanguage m_language;
    VersionCheckState m_state = VersionCheckChecking;
    QString m_requestUrl;
    int m_progressTimer = 0;
    int m_autoCloseTimer = 0;
    QString m_closeText;
    int m_countdown = 6;

    CPZHyperLinkCtrl* m_homePageLink = nullptr;
    CPZHyperLinkCtrl* m_downloadLink = nullptr;
    QProgressBar* m_progress = nullptr;
    QString m_newReleaseDate;
    QString m_newVersion;
    QString m_currentReleaseDate;
    QString m_currentVersion;
    QString m_statusText;

    // Written by the worker before it posts its result, read by the dialog
    // only after that.
    ProductVersionReply m_reply;
    std::atomic<bool> m_checkSucceeded{false};
    std::atomic<bool> m_checkDone{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};
