// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A private set of locations for one test: home, XDG folders, both registry
// hives, the common application data, Windows and System folders, the
// desktop's screensaver collection and the message-box log all point into a fresh temporary folder. The previous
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

    QString root() const { return m_dir.path(); }
    QString home() const { return root() + "/home"; }
    QString dataHome() const { return root() + "/home/.local/share"; }
    QString configHome() const { return root() + "/home/.config"; }
    QString runtimeDir() const { return root() + "/run"; }
    QString userHive() const { return root() + "/hives/HKEY_CURRENT_USER.reg"; }
    QString machineHive() const { return root() + "/hives/HKEY_LOCAL_MACHINE.reg"; }
    QString commonAppData() const { return root() + "/common"; }
    QString windowsDir() const { return root() + "/windows"; }
    QString systemDir() const { return root() + "/system"; }
    // The desktop's screensaver collection: its programs and descriptions.
    QString systemScreensaversDir() const { return root() + "/xscreensaver"; }
    QString systemScreensaversConfigDir() const { return root() + "/xscreensaver-config"; }
    QString messageBoxLog() const { return root() + "/msgbox.log"; }

    // Sets (or, with an empty value, removes) one variable for the life of
    // this object.
    void set(const char* name, const QString& value);

    // Lines appended to the message-box log so far.
    QStringList messageBoxLines() const;

    // Writes text into a file below root(), creating folders; returns the path.
    QString writeFile(const QString& relativePath, const QByteArray& bytes) const;

  private:
    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
