// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a log-out, the session manager, an uninstall,
// Ctrl+C in a terminal, a program that ends this one) reach the event loop as
// endRequested, so that the program ends the way its user would end it: the
// tray program finishes and saves its running change and removes its
// single-instance socket; the screensaver program ends the screensaver it
// runs with everything that came from it.
//
// The handler itself only writes the signal's number into a pipe (all it
// may do safely inside a signal); the notifier on the other end emits
// endRequested on the thread that installed it. One object per process at a
// time; its end gives the signals their default action back.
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
