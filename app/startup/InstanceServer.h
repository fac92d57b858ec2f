// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One main program per user. A running program listens on a local socket of
// its own in a private folder of the user's; a starting one asks there whether the
// program answers the validity question with the handshake answer, and if so
// tells it to show its main window and ends. Both ends check that the other
// runs as the same user (the socket's peer credentials): another user's
// listener is never believed, another user's start never answered.
//
// Protocol (lines of text): "CMainFrame_CheckAppValidity" is answered with
// the handshake number in decimal; "CMainFrame_Display" with the X display
// the program runs on (its DISPLAY); "CMainFrame_ShowMainWindow" asks for
// the main window. Anything else is ignored.
class CInstanceServer : public QObject
{
    Q_OBJECT
  public:
    explicit CInstanceServer(quint32 handshakeAnswer, QObject* parent = nullptr);
    ~CInstanceServer() override;

    // Starts listening. A socket left behind by a program that ended is taken
    // over; one that accepts connections never is (whatever listens there,
    // even a program that has stopped answering). False when it cannot
    // listen.
    bool Listen();

  signals:
    void showMainWindowRequested();

  private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    quint32 m_answer;
    QString m_display;
    QLocalServer* m_server = nullptr;
};

// Where the program's socket lives: <folder>/Orvela.instance, the folder
// being the first of /run/user/<uid>, /tmp/orvela-<uid> and
// <home folder>/.cache/orvela-<uid> (the home of the password database) that
// is this user's own, open to nobody else (0700, or 0500 once made
// read-only), with no link (the last two are made when missing). It depends
// on the user id alone, so that every start of the user finds it whatever
// its environment (XDG_RUNTIME_DIR, HOME, TMPDIR);
// a folder passed over because it is someone else's is said in one line on
// standard error. Empty when none is private.
QString InstanceServerName();

// Asks a running program to show its main window. True when one answered
// the validity question with the handshake answer and was told to show;
// with runningDisplay given, also when it runs on another display than this
// process's (named there), which is then not told to show anything.
bool ActivateRunningInstance(quint32 handshakeAnswer, int timeoutMs = 3000, QString* runningDisplay = nullptr);

// Whether two X display names name the same display (":1", "unix:1.0" and
// "localhost:1" do).
bool IsSameDisplay(const QString& first, const QString& second);

// The marker of a running main program: a file in the private folder,
// locked (flock) from ClaimInstance until the process ends. The system frees
// the lock of a program that ended in any way (a crash, SIGKILL, a lost
// session), so a file left behind never stops a start, and taking it over
// writes nothing: a full disk or a folder that can no longer be written does
// not matter. The file names its holder (process id, program, host name, one
// a line) where it can be written; outside parties (installers) test the lock.
class CRunningMarker
{
  public:
    // An empty path: there is no private folder to hold it.
    explicit CRunningMarker(QString path);
    ~CRunningMarker();
    CRunningMarker(const CRunningMarker&) = delete;
    CRunningMarker& operator=(const CRunningMarker&) = delete;

    enum class Lock
    {
        Held,          // this process holds it
        HeldElsewhere, // a live process holds it
        Unusable,      // it can neither be opened nor made, or not locked
    };
    Lock TryLock();
    // Removes the file (while still holding it, so no start takes a file
    // that is about to go) and frees the lock.
    void Unlock();

  private:
    QString m_path;
    int m_fd = -1;
};

// Returned unlocked.
std::unique_ptr<CRunningMarker> CreateRunningMarker();

// The folders the program may use for its marker and socket, in the order
// they are tried (to tell the user where it looked).
QStringList InstanceFolders();

// What a start found.
enum class InstanceClaim
{
    Claimed,        // this process is the user's main program (it holds the marker)
    HandedOver,     // a running program answered and was told to show its window
    OtherDisplay,   // the running program is on another display (the user's other session): not shown there
    NoAnswer,       // a running program holds the marker but did not answer in time
    NoPrivatePlace, // no running program answered, and no private place could
                    // hold the marker: this process runs, unguarded
};

// Makes this process the user's one main program, or hands over to the
// running one. The marker decides: whoever holds it is the main program, so
// two starts at the same moment never both run. While a live holder does not
// answer (stopped, busy starting or exiting) the start asks again until
// `patienceMs` has passed; a holder that ends meanwhile frees the marker for
// this start. With OtherDisplay, runningDisplay (when given) names the
// running program's display.
InstanceClaim ClaimInstance(CRunningMarker& marker, quint32 handshakeAnswer, int patienceMs = 10000,
                            QString* runningDisplay = nullptr);
