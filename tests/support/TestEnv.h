// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private set of locations for one test: home, XDG folders, both registry
// hives, the common application data, Windows and System folders, the
// desktop's screensaver collection and the message-box log all point into a fresh temporary folder, and the
// session bus is one that is not there. The previous
// environment comes back when the object is destroyed.
//
// Every test program also gets one of these for its whole run (TestMain.cpp),
// so no test can reach the real home folder, hives or desktop by accident.
class TestEnv
{
  public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString Root() const { return m_dir.path(); }
    QString Home() const { return Root() + "/home"; }
    QString DataHome() const { return Root() + "/home/.local/share"; }
    QString ConfigHome() const { return Root() + "/home/.config"; }
    // The session's runtime folder (XDG_RUNTIME_DIR), where the log-in
    // manager makes it: <root>/run/user/<uid>, <root> standing for "/" in the
    // places the main program looks for its running instance.
    QString RuntimeDir() const;
    QString UserHive() const { return Root() + "/hives/HKEY_CURRENT_USER.reg"; }
    QString MachineHive() const { return Root() + "/hives/HKEY_LOCAL_MACHINE.reg"; }
    QString CommonAppData() const { return Root() + "/common"; }
    QString WindowsDir() const { return Root() + "/windows"; }
    QString SystemDir() const { return Root() + "/system"; }
    // The desktop's screensaver collection: its programs and descriptions.
    QString SystemScreensaversDir() const { return Root() + "/xscreensaver"; }
    QString SystemScreensaversConfigDir() const { return Root() + "/xscreensaver-config"; }
    QString MessageBoxLog() const { return Root() + "/msgbox.log"; }

    // Sets (or, with an empty value, removes) one variable for the life of
    // this object.
    void Set(const char* name, const QString& value);

    // Lines appended to the message-box log so far.
    QStringList MessageBoxLines() const;

    // Writes text into a file below Root(), creating folders; returns the path.
    QString WriteFile(const QString& relativePath, const QByteArray& bytes) const;

  private:
    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Everything under a folder (files, links and folders), by path relative
// to it, sorted; none when it does not exist.
QStringList EverythingUnder(const QString& folder);
