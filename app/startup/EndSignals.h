// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a log-out, the session manager, an uninstall,
// Ctrl+C in a terminal) reach the event loop as endRequested, so that the
// program ends the way the tray's Exit ends it: the running change finished
// and saved, the single-instance socket and marker removed, status 0.
//
// The handler itself only writes the signal's number into a pipe (all it
// may do safely inside a signal); the notifier on the other end emits
// endRequested on the user-interface thread. One object per process.
class CEndSignals : public QObject
{
    Q_OBJECT
  public:
    explicit CEndSignals(QObject* parent = nullptr);
    ~CEndSignals() override;
    CEndSignals(const CEndSignals&) = delete;
    CEndSignals& operator=(const CEndSignals&) = delete;

    // Installs the handlers; false (with the signals' default action left in
    // force) when the pipe cannot be made.
    bool Install();

  signals:
    void endRequested(int signal);

  private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};
